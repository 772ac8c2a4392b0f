// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::syntax::detail {

/// Whether the matcher knows `name` as a character class or Unicode property (`\p{name}`,
/// `[:name:]`, `\d`): its own names, then ICU's general categories, each as written or in
/// lower case without spaces, "-" and "_".
[[nodiscard]] bool is_class_name(std::u32string_view name);

/// The characters a collating element name stands for (`[.space.]`, `[.LATIN SMALL LETTER A.]`,
/// `[.ch.]`, `[.a.]`); empty when the name is unknown.
[[nodiscard]] std::u32string collating_element(std::u32string_view name);

/// The digit value of `c` in `radix` as the matcher reads numbers (Unicode digits count); -1
/// when it is none.
[[nodiscard]] int digit_value(char32_t c, int radix);

/// White space as skipped under `x` and inside `{…}`: Unicode separators and white space.
[[nodiscard]] bool is_space(char32_t c);

/// A line break that ends a `#` comment under `x`.
[[nodiscard]] bool is_separator(char32_t c);

/// `c` folded for comparison ignoring case.
[[nodiscard]] char32_t fold_case(char32_t c);

}  // namespace kestrune::syntax::detail
