// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "literals.h"

#include <algorithm>

#include "names.h"
#include "utf8.h"

namespace kestrune::syntax {

namespace {

// True for Unicode scalar values: at most 0x10FFFF and outside the surrogate block 0xD800 to
// 0xDFFF. The finish step drops a whole run if any of its points fails.
bool encodable(char32_t c) {
    return c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
}

// A run of literal code points being gathered, kept as code points until it ends.
struct run {
    std::u32string points;
    // Once set, every point in the run is folded, earlier ones included, so a run is never half
    // exact and half folded.
    bool folded = false;
};

class literal_reader {
public:
    explicit literal_reader(const tree& t) : m_tree(t) {}

    // The choices every match of `index` holds.
    std::vector<literal_choice> of(std::uint32_t index) {
        const node& n = m_tree.at(index);
        switch (n.kind) {
            case node_kind::pattern:
            case node_kind::capture:
            case node_kind::non_capture:
            case node_kind::atomic:
            case node_kind::option_group:
            case node_kind::branch_reset:
                return of(n.children.front());
            case node_kind::sequence:
                return of_sequence(n);
            case node_kind::alternation:
                return of_alternation(n);
            case node_kind::quantifier:
                // A quantifier that may repeat zero times, as in "a*" or "a?", can leave its body
                // out of a match, so nothing is certain. With a minimum of one or more, the body's
                // choices hold at least once.
                if (n.min == 0) return {};
                return of(n.children.front());
            // A lone literal becomes a one-point run, which is finished into at most one choice.
            case node_kind::literal: {
                run r;
                add(r, n);
                std::vector<literal_choice> out;
                finish(r, out);
                return out;
            }
            default:
                return {};
        }
    }

private:
    // When an ignore-case literal joins an exact run, the points already gathered are folded too.
    // Every later literal in the run is then folded, whatever its own flag: exact "ab" followed by
    // ignore-case "C" gives fold(a) fold(b) fold(C).
    void add(run& r, const node& literal) {
        const bool fold = (literal.flags & ignore_case) != 0;
        if (fold && !r.folded) {
            for (char32_t& c : r.points) c = detail::fold_case(c);
            r.folded = true;
        }
        r.points.push_back(r.folded ? detail::fold_case(literal.value) : literal.value);
    }

    // An empty run yields nothing. A run with any point that UTF-8 cannot hold is dropped whole.
    // Either way the run ends up reset for the next one.
    static void finish(run& r, std::vector<literal_choice>& out) {
        if (r.points.empty()) return;
        if (std::all_of(r.points.begin(), r.points.end(), encodable)) {
            std::string text;
            for (const char32_t c : r.points) append_utf8(text, c);
            out.push_back({{std::move(text)}, r.folded});
        }
        r = {};
    }

    std::vector<literal_choice> of_sequence(const node& n) {
        std::vector<literal_choice> out;
        run r;
        // Adjacent literals merge into one run, so "ab(c|d)e" gives "ab", then the alternation's
        // choice, then "e". The pending run is finished before a child's choices are added, which
        // keeps the output in pattern order.
        for (const std::uint32_t child : n.children) {
            const node& c = m_tree.at(child);
            if (c.kind == node_kind::literal) {
                add(r, c);
                continue;
            }
            // Items that read nothing leave a run whole; anything else ends it.
            if (c.kind == node_kind::comment || c.kind == node_kind::option_setting) continue;
            finish(r, out);
            for (literal_choice& choice : of(child)) out.push_back(std::move(choice));
        }
        finish(r, out);
        return out;
    }

    // One choice from each branch's best, joined: a match holds one of them.
    std::vector<literal_choice> of_alternation(const node& n) {
        literal_choice joined;
        for (const std::uint32_t branch : n.children) {
            const std::vector<literal_choice> choices = of(branch);
            // A branch with nothing certain makes the whole alternation uncertain, since a match
            // may take that branch.
            if (choices.empty()) return {};
            // Picks the branch choice whose shortest text is longest, with ties going to the
            // first: choices {"a"} and {"xyz"} give {"xyz"}.
            const auto best =
                std::max_element(choices.begin(), choices.end(),
                                 [](const literal_choice& a, const literal_choice& b) {
                                     return shortest(a) < shortest(b);
                                 });
            if (best->case_folded != joined.case_folded && !joined.texts.empty()) {
                // Folded and exact texts mixed: nothing one search could look for.
                return {};
            }
            joined.case_folded = best->case_folded;
            // Texts already present are skipped, so "cat|cat" yields the single text "cat".
            for (const std::string& text : best->texts)
                if (std::find(joined.texts.begin(), joined.texts.end(), text) == joined.texts.end())
                    joined.texts.push_back(text);
        }
        return {std::move(joined)};
    }

    static std::size_t shortest(const literal_choice& c) {
        std::size_t least = SIZE_MAX;
        for (const std::string& text : c.texts) least = std::min(least, text.size());
        return least;
    }

    const tree& m_tree;
};

}  // namespace

// Scans every node before reading the tree, then reads from node 0 as the root.
std::vector<literal_choice> required_literals(const tree& t) {
    // Parts of a match may lie outside what is reported: nothing is certain then.
    for (const node& n : t.nodes)
        if (n.kind == node_kind::keep_out || (n.kind == node_kind::verb && n.name == "ACCEPT"))
            return {};
    return literal_reader(t).of(0);
}

}  // namespace kestrune::syntax
