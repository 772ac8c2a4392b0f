// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Questions the faster layers ask of a pattern's syntax tree: which nodes they understand and
// how each was written. Every layer reads the pattern through the tree, never its text.
#pragma once

#include <syntax/tree.h>

#include <string_view>

namespace kestrune::search::detail {

/// True when some character beyond ASCII folds to ASCII `c` ("k" from the Kelvin sign, "s" from
/// the long s): ignoring case, a literal holding `c` matches more than ASCII does.
[[nodiscard]] bool folds_from_beyond_ascii(char c);

[[nodiscard]] inline bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The pattern text node `n` was read from.
[[nodiscard]] std::string_view written(const syntax::tree& t, const syntax::node& n);

/// A literal written as itself, or as "\" before punctuation or n, t, r: the writings whose
/// meaning the layers were built on.
[[nodiscard]] bool plainly_written(std::string_view s);

/// A character class written `\d \D \w \W \s \S`.
[[nodiscard]] bool simple_class(std::string_view s);

/// One code point the faster layers match as Boost does: ".", a simple class, `\p{Name}`, a
/// literal written plainly or as `\xhh`/`\x{h…}`, or a bracketed set of such items, ranges and
/// `[:name:]` classes.
[[nodiscard]] bool simple_atom(const syntax::tree& t, const syntax::node& n);

}  // namespace kestrune::search::detail
