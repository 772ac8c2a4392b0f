// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "literal_plan.h"

#include <syntax/utf8.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrune::search::detail {
namespace {

using syntax::literal_choice;
using syntax::node;
using syntax::node_kind;

// Groups nested deeper than this are not looked into.
constexpr int max_depth = 32;
// Widths beyond this many code points count as variable.
constexpr std::size_t max_width = std::size_t{1} << 20;
// More texts than this are left to the matcher's own search.
constexpr std::size_t max_texts = 64;

// ICU simple case folding with default options, one code point to one.
char32_t fold(char32_t c) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// Surrogates and values beyond U+10FFFF have no UTF-8 form; a literal holding one yields no
// choice.
bool encodable(char32_t c) {
    return c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
}

std::string utf8(const std::u32string& points) {
    std::string out;
    for (const char32_t c : points) syntax::append_utf8(out, c);
    return out;
}

// Folds an exact text so it can stand beside folded ones; U8_NEXT_UNSAFE checks nothing, and the
// texts here come from utf8() of encodable code points.
std::string folded_text(const std::string& text) {
    std::u32string points;
    for (std::int32_t at = 0; at < static_cast<std::int32_t>(text.size());) {
        UChar32 c = 0;
        U8_NEXT_UNSAFE(text.data(), at, c);
        points.push_back(fold(static_cast<char32_t>(c)));
    }
    return utf8(points);
}

// Kinds that take no text: skipped when looking for a leading literal, and 0 wide, lookarounds
// included.
bool zero_width(node_kind kind) {
    switch (kind) {
        case node_kind::line_start:
        case node_kind::line_end:
        case node_kind::text_start:
        case node_kind::text_end:
        case node_kind::text_end_newline:
        case node_kind::word_boundary:
        case node_kind::not_word_boundary:
        case node_kind::word_start:
        case node_kind::word_end:
        case node_kind::lookahead:
        case node_kind::lookbehind:
        case node_kind::comment:
        case node_kind::option_setting:
            return true;
        default:
            return false;
    }
}

// Kinds whose first child alone is followed, both for the leading literal and for width.
bool grouping(node_kind kind) {
    return kind == node_kind::pattern || kind == node_kind::capture ||
           kind == node_kind::non_capture || kind == node_kind::atomic ||
           kind == node_kind::option_group || kind == node_kind::branch_reset;
}

class planner {
public:
    explicit planner(const syntax::tree& t) : m_tree(t) {}

    // The literal choice every match of the items [i, end) of `sequence` starts with; `used`
    // gets how many items a literal run took (at least one).
    std::optional<literal_choice> leading_in(const node& sequence, std::size_t i, int depth,
                                             std::size_t& used) const {
        // One item used unless a literal run takes more.
        used = 1;
        const node& first = m_tree.at(sequence.children[i]);
        if (first.kind != node_kind::literal) return leading(sequence.children[i], depth);
        std::u32string points;
        bool folded = false;
        std::size_t j = i;
        // Consecutive literal items join into one text: literals a, b, c give "abc" with `used` 3.
        for (; j < sequence.children.size(); ++j) {
            const node& n = m_tree.at(sequence.children[j]);
            if (n.kind != node_kind::literal) break;
            // An unencodable literal drops the whole choice, not only the rest of the run.
            if (!encodable(n.value)) return std::nullopt;
            // Once any literal in the run ignores case, the whole text is folded, earlier code
            // points too: an exact "A" before a case-ignoring "b" gives folded "ab", which also
            // finds "Ab".
            if ((n.flags & syntax::ignore_case) && !folded) {
                folded = true;
                for (char32_t& c : points) c = fold(c);
            }
            points.push_back(folded ? fold(n.value) : n.value);
        }
        used = j - i;
        return literal_choice{{utf8(points)}, folded};
    }

    // The literal choice every match of node `index` starts with.
    std::optional<literal_choice> leading(std::uint32_t index, int depth) const {
        if (depth > max_depth) return std::nullopt;
        const node& n = m_tree.at(index);
        if (grouping(n.kind)) return leading(n.children.front(), depth + 1);
        switch (n.kind) {
            case node_kind::quantifier:
                // A quantifier that may match nothing lets a match start after it, so it gives no
                // leading literal; with min at least 1, the first repetition starts the match.
                if (n.min == 0) return std::nullopt;
                return leading(n.children.front(), depth + 1);
            case node_kind::literal: {
                if (!encodable(n.value)) return std::nullopt;
                const bool folded = (n.flags & syntax::ignore_case) != 0;
                return literal_choice{{utf8({folded ? fold(n.value) : n.value})}, folded};
            }
            case node_kind::sequence:
                // The first item that takes text decides; zero-width items such as anchors and
                // boundaries are passed over.
                for (std::size_t i = 0; i < n.children.size(); ++i) {
                    if (zero_width(m_tree.at(n.children[i]).kind)) continue;
                    std::size_t used = 0;
                    return leading_in(n, i, depth + 1, used);
                }
                return std::nullopt;
            case node_kind::alternation:
                // An alternation gives a choice only when every branch starts with a literal.
                return joined(n, depth);
            default:
                return std::nullopt;
        }
    }

    // Code points every match of node `index` takes, when that is fixed.
    std::optional<std::size_t> width(std::uint32_t index, int depth) const {
        if (depth > max_depth) return std::nullopt;
        const node& n = m_tree.at(index);
        // Zero-width kinds are 0 before a group is looked into.
        if (zero_width(n.kind)) return 0;
        if (grouping(n.kind)) return width(n.children.front(), depth + 1);
        switch (n.kind) {
            case node_kind::literal:
            case node_kind::any_char:
            case node_kind::char_class:
            case node_kind::property:
                return 1;
            case node_kind::set:
                // A collating element may stand for two characters.
                for (const std::uint32_t child : n.children)
                    if (m_tree.at(child).kind == node_kind::collating) return std::nullopt;
                return 1;
            case node_kind::quantifier: {
                if (n.min != n.max) return std::nullopt;
                const auto one = width(n.children.front(), depth + 1);
                // Guards the product against max_width: width 3 with a count of 500000 exceeds
                // 1048576 / 3 = 349525 and gives nullopt; a 0-wide child is 0 whatever the count.
                if (!one || (*one && n.min > max_width / *one)) return std::nullopt;
                return *one * n.min;
            }
            case node_kind::sequence: {
                std::size_t sum = 0;
                for (const std::uint32_t child : n.children) {
                    const auto part = width(child, depth + 1);
                    // The running sum stops at max_width so later distances stay bounded.
                    if (!part || (sum += *part) > max_width) return std::nullopt;
                }
                return sum;
            }
            case node_kind::alternation: {
                std::optional<std::size_t> all;
                for (const std::uint32_t branch : n.children) {
                    const auto part = width(branch, depth + 1);
                    // Fixed only when all branches agree: (ab|cd) gives 2 and (a|bc) nothing; an
                    // alternation with no branches gives nullopt too.
                    if (!part || (all && *all != *part)) return std::nullopt;
                    all = part;
                }
                return all;
            }
            default:
                return std::nullopt;
        }
    }

private:
    // One choice of the texts every branch starts with.
    std::optional<literal_choice> joined(const node& alternation, int depth) const {
        literal_choice all;
        std::vector<literal_choice> branches;
        for (const std::uint32_t branch : alternation.children) {
            auto choice = leading(branch, depth + 1);
            if (!choice) return std::nullopt;
            // The joined choice is folded when any branch is.
            all.case_folded = all.case_folded || choice->case_folded;
            branches.push_back(std::move(*choice));
        }
        // Exact texts beside folded ones are looked for folded: that finds them and more.
        for (const literal_choice& choice : branches) {
            for (const std::string& text : choice.texts) {
                // Beside a folded branch, an exact "Ab" becomes "ab".
                std::string t = all.case_folded && !choice.case_folded ? folded_text(text) : text;
                // Equal texts are kept once, in the order first seen.
                if (std::find(all.texts.begin(), all.texts.end(), t) == all.texts.end())
                    all.texts.push_back(std::move(t));
            }
        }
        // More than max_texts (64) texts give no choice.
        if (all.texts.size() > max_texts) return std::nullopt;
        return all;
    }

    const syntax::tree& m_tree;
};

// Whether an attempt made at a candidate may mean something else than the matcher's own search
// reaching that place: `\G` is where the search started, `\K` and verbs move or end the match,
// and recursion and conditionals are left alone.
bool attempts_may_differ(const syntax::tree& t) {
    return std::any_of(t.nodes.begin(), t.nodes.end(), [](const node& n) {
        switch (n.kind) {
            case node_kind::search_start:
            case node_kind::keep_out:
            case node_kind::verb:
            case node_kind::recursion:
            case node_kind::conditional:
                return true;
            default:
                return false;
        }
    });
}

// SIZE_MAX for a choice without texts; consider drops those before comparing.
std::size_t shortest(const literal_choice& choice) {
    std::size_t least = SIZE_MAX;
    for (const std::string& text : choice.texts) least = std::min(least, text.size());
    return least;
}

}  // namespace

// Among the literal choices that start items of the top sequence, picks the one whose shortest
// text is longest, with the distance in code points from the match's start, counted only while
// every item before it has a fixed width.
std::optional<literal_set_plan> plan_literal_set(const syntax::tree& t) {
    if (t.nodes.empty() || attempts_may_differ(t)) return std::nullopt;
    const planner plan(t);
    std::optional<literal_set_plan> best;
    const auto consider = [&](std::optional<literal_choice> choice, std::size_t distance) {
        // A choice with an empty text could be found anywhere; the strict comparison keeps the
        // earlier choice on a tie.
        if (!choice || choice->texts.empty() || shortest(*choice) == 0) return;
        if (!best || shortest(*choice) > shortest(best->texts))
            best = literal_set_plan{std::move(*choice), distance};
    };
    // Goes down through enclosing groups to the body, following first children.
    std::uint32_t body = t.root().children.front();
    while (grouping(t.at(body).kind)) body = t.at(body).children.front();
    const node& top = t.at(body);
    // A body that is not a sequence gives at most one choice, at distance 0.
    if (top.kind != node_kind::sequence) {
        consider(plan.leading(body, 0), 0);
        return best;
    }
    std::size_t distance = 0;
    for (std::size_t i = 0; i < top.children.size();) {
        if (zero_width(t.at(top.children[i]).kind)) {
            ++i;
            continue;
        }
        std::size_t used = 1;
        // For `..foo.bar` the run "foo" is weighed at distance 2 and "bar" at 6; "bar" is not
        // longer, so "foo" stays.
        consider(plan.leading_in(top, i, 0, used), distance);
        for (std::size_t k = i; k < i + used; ++k) {
            const auto part = plan.width(top.children[k], 0);
            // Past an item of varying width later distances are unknown, so the best so far is
            // kept.
            if (!part) return best;
            distance += *part;
        }
        // Past max_width code points the search also stops with the best so far.
        if (distance > max_width) return best;
        i += used;
    }
    return best;
}

}  // namespace kestrune::search::detail
