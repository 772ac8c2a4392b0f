// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shape.h"

#include <syntax/parse.h>

#include <algorithm>

#include "tree_atoms.h"

namespace kestrune::search::detail {

namespace sx = syntax;

// Tries a literal first, then one set item alone or under `+`; any other form gives nullopt.
std::optional<shape> recognise_shape(const syntax::tree& t, bool case_sensitive) {
    // The root's first child is read as the pattern's body, and only a sequence of items goes
    // further.
    const sx::node& body = t.at(t.root().children.front());
    if (body.kind != sx::node_kind::sequence) return std::nullopt;
    // White space and comments under x, and comments, are left to Boost.
    for (const sx::node& n : t.nodes)
        if ((n.flags & sx::extended) || n.kind == sx::node_kind::comment) return std::nullopt;
    shape found;
    found.ignore_case = !case_sensitive;
    std::size_t first = 0;
    const auto& items = body.children;
    // A leading `(?i)`, written exactly so, turns on ignore_case and is skipped by starting at
    // item 1.
    if (!items.empty() && t.at(items[0]).kind == sx::node_kind::option_setting &&
        written(t, t.at(items[0])) == "(?i)") {
        found.ignore_case = true;
        first = 1;
    }
    // A pattern that is only `(?i)` has nothing left to match by shape.
    if (first == items.size()) return std::nullopt;

    // A literal of one or more characters.
    const bool literal = std::all_of(items.begin() + first, items.end(), [&](std::uint32_t i) {
        const sx::node& n = t.at(i);
        return n.kind == sx::node_kind::literal && plainly_written(written(t, n));
    });
    if (literal) {
        bool fits = true;
        for (auto i = items.begin() + first; i != items.end(); ++i) {
            const std::string_view s = written(t, t.at(*i));
            const char32_t c = t.at(*i).value;
            // A two-character writing of an ASCII code point, such as the escape `\.`, adds only
            // the byte of c, so the backslash is dropped.
            if (s.size() == 2 && c < 0x80)
                found.bytes += static_cast<char>(c);
            else
                found.bytes += s;
            // Byte folding only flips 0x20, so a non-ASCII character, or a small letter some
            // non-ASCII character folds to, cannot be matched this way.
            if (found.ignore_case &&
                (c >= 0x80 || folds_from_beyond_ascii(static_cast<char>(
                                  c | (is_ascii_letter(static_cast<char>(c)) ? 0x20 : 0)))))
                fits = false;
        }
        if (fits) {
            found.what = shape::kind::literal;
            return found;
        }
        // A literal that does not fit may still be one set item, and a set's bytes stay empty.
        found.bytes.clear();
    }

    // One code point of a set, alone or as the longest run.
    if (items.size() - first != 1) return std::nullopt;
    const sx::node* atom = &t.at(items[first]);
    found.what = shape::kind::one_char;
    if (atom->kind == sx::node_kind::quantifier) {
        // Only greedy `+` (min 1, no max) makes a run; `*`, `{2,}`, `+?` and `++` give no shape.
        if (atom->min != 1 || atom->max != sx::unbounded || atom->lazy || atom->possessive)
            return std::nullopt;
        found.what = shape::kind::char_run;
        atom = &t.at(atom->children.front());
    }
    if (!simple_atom(t, *atom)) return std::nullopt;
    return found;
}

std::optional<shape> recognise_shape(std::string_view pattern, bool case_sensitive) {
    const syntax::parse_result parsed = syntax::parse(pattern, {.case_sensitive = case_sensitive});
    // A pattern that fails to parse gives no shape.
    if (!parsed) return std::nullopt;
    return recognise_shape(*parsed.tree, case_sensitive);
}

}  // namespace kestrune::search::detail
