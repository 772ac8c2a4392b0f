// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/pattern.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "test_case.h"

namespace kestrune::cases {

/// What was found where the case expected something else: a match or a group, its place in
/// the case's text in bytes, and its text.
struct found_part {
    std::int32_t offset = 0;
    std::int32_t length = 0;
    std::string text;

    friend bool operator==(const found_part&, const found_part&) = default;
};

/// The verdict on one case.
struct case_result {
    bool passed = false;
    /// Why it failed, in Chinese (e.g. "没有匹配", "找到了匹配"); empty when it passed.
    std::string failure;
    /// The part found instead of the expected one, when there was one.
    std::optional<found_part> found;

    friend bool operator==(const case_result&, const case_result&) = default;
};

/// The verdicts on a list of cases, in the list's order.
struct evaluation {
    std::vector<case_result> results;  ///< one per case, fewer when stopped
    bool stopped = false;              ///< a stop request ended it before the last case

    [[nodiscard]] std::size_t failures() const;
};

/// Judges one case: the pattern is searched over the case's own text, as the window would
/// search that text with these options, as far as the first matches the verdict rests on (a
/// matcher limit beyond them does not make it unreliable).
[[nodiscard]] case_result judge(const search::pattern& pattern, const test_case& one,
                                bool multi_line, std::stop_token stop = {});

/// Judges every case, on this thread and, for a long list, one more; a stop request ends it
/// within one match attempt, with the verdicts up to the first case not judged. `done` counts
/// the cases judged, when given.
[[nodiscard]] evaluation evaluate(const search::pattern& pattern, std::span<const test_case> list,
                                  bool multi_line, std::stop_token stop = {},
                                  std::atomic<std::size_t>* done = nullptr);

/// Where failures go first: the indexes of the cases, the failed ones first, each part in the
/// list's order.
[[nodiscard]] std::vector<std::size_t> failures_first(const evaluation& judged);

}  // namespace kestrune::cases
