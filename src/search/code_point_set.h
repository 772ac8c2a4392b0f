// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune::search::detail {

/// The highest code point.
inline constexpr char32_t last_code_point = 0x10FFFF;

/// A set of code points as sorted, disjoint closed ranges that do not touch.
class code_point_set {
public:
    using range = std::pair<char32_t, char32_t>;

    code_point_set() = default;
    explicit code_point_set(std::vector<range> ranges);
    static code_point_set single(char32_t c) { return code_point_set({{c, c}}); }

    void add(char32_t low, char32_t high);
    void add(const code_point_set& other);
    [[nodiscard]] code_point_set complement() const;
    [[nodiscard]] bool contains(char32_t c) const;
    [[nodiscard]] const std::vector<range>& ranges() const { return m_ranges; }

    friend bool operator==(const code_point_set&, const code_point_set&) = default;

private:
    void normalise();
    std::vector<range> m_ranges;
};

/// The code points in the matcher's character class `name` ("w", "d", "alpha", "Lu", …) as
/// its ICU traits read them, computed once per name; nullptr when the traits know no such class.
[[nodiscard]] const code_point_set* matcher_class(std::string_view name);

/// The code points in the matcher's class `name` under the case option: those whose simple case
/// folding is in the class, the class widened to every letter when it holds all lower or all
/// upper case letters, as the matcher compiles and reads it; nullptr for no such class.
[[nodiscard]] const code_point_set* matcher_class_ignoring_case(std::string_view name);

/// Every code point that simple case folding changes, under what it folds to.
[[nodiscard]] const std::unordered_map<char32_t, std::vector<char32_t>>& case_folded_from();

/// The code points whose simple case folding is `folded`, `folded` itself among them.
[[nodiscard]] std::vector<char32_t> case_closure(char32_t folded);

/// The code points the matcher takes for line separators: where "^" and "$" see a line's end
/// and what "." skips under `(?-s)`. It compares the last 16 bits of a code point beyond the
/// Basic Multilingual Plane with U+2028, U+2029 and U+0085, so those beyond it count too.
[[nodiscard]] const code_point_set& matcher_line_separators();

}  // namespace kestrune::search::detail
