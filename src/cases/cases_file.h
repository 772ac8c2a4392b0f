// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "test_case.h"

namespace kestrune::cases {

/// Largest cases file the reader takes.
inline constexpr std::size_t max_file_bytes = 64 * 1024 * 1024;

/// The bytes of a cases file (JSON, UTF-8, one case a line):
///
///   {
///     "format": "kestrune-cases",
///     "version": 1,
///     "cases": [
///       {"text": "2026-12-16", "expect": "matches"},
///       {"text": "2026-12-16", "expect": "group", "group": "year", "equals": "2026"}
///     ]
///   }
[[nodiscard]] std::string write_cases(std::span<const test_case> list);

/// The cases in a file's bytes, or why they cannot be read, in Chinese with the line or the
/// case at fault. A file is read whole or not at all.
struct read_cases_result {
    std::optional<std::vector<test_case>> cases;
    std::string error;

    explicit operator bool() const { return cases.has_value(); }
};
[[nodiscard]] read_cases_result read_cases(std::string_view bytes);

}  // namespace kestrune::cases
