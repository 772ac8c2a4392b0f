// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/tree.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::search::detail {

/// A pattern simple enough to be matched without the regex engine.
struct shape {
    enum class kind {
        literal,   ///< `bytes` found as they are (ASCII letters either case when `ignore_case`)
        one_char,  ///< one code point of a set: `.`, `\d`, `[…]`, `\x{…}`, `é`
        char_run,  ///< the longest run of code points of a set: `X+`
    };
    kind what = kind::literal;
    /// The literal's UTF-8 bytes; empty for a set, whose members the compiled regex tells.
    std::string bytes;
    bool ignore_case = false;

    friend bool operator==(const shape&, const shape&) = default;
};

/// The shape of `pattern` (the pattern text up to its first NUL) compiled with `case_sensitive`,
/// when it is one the recogniser fully understands: an optional leading `(?i)`, then either a
/// literal (all ASCII, and none of it what a non-ASCII character folds to, when ignoring case),
/// or one character or set, alone or followed by `+`.
/// Anything else, or anything in doubt, gives no shape.
/// The recogniser reads the pattern's syntax tree, and the text each literal and set item was
/// written as, taking only the writings it was built and tested on.
[[nodiscard]] std::optional<shape> recognise_shape(std::string_view pattern, bool case_sensitive);
/// The same over a tree already read (with the same case option).
[[nodiscard]] std::optional<shape> recognise_shape(const syntax::tree& t, bool case_sensitive);

}  // namespace kestrune::search::detail
