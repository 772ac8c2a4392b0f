// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::cases {

/// What a case expects of the pattern over its text.
enum class expectation : std::uint8_t {
    matches,       ///< at least one match
    no_match,      ///< no match at all
    whole_text,    ///< one of the matches is exactly the whole text
    group_equals,  ///< the first match's group (a number or a name) is exactly `expected`
};

/// The expectation's name in a cases file ("matches", "no-match", "whole", "group").
[[nodiscard]] std::string_view expectation_key(expectation kind);
/// The expectation of that name in a cases file, if any.
[[nodiscard]] std::optional<expectation> expectation_named(std::string_view key);
/// The expectation in the window's words ("匹配", "不匹配", "整段匹配", "分组等于").
[[nodiscard]] std::string_view expectation_label(expectation kind);

/// One test string for a pattern and what it should give. Texts are UTF-8.
struct test_case {
    std::string text;
    expectation kind = expectation::matches;
    std::string group;     ///< group_equals: the group's number ("1") or name ("year")
    std::string expected;  ///< group_equals: the text the group must hold

    friend bool operator==(const test_case&, const test_case&) = default;
};

}  // namespace kestrune::cases
