// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/pattern.h>

namespace kestrune::tools {

/// Judges the test cases in the file at `path` with `pattern`, prints each failure and a count
/// to stdout; 0 when all pass, 1 when one fails, 2 when the file cannot be read.
int run_cases(const char* path, const search::pattern& pattern, bool multi_line);

}  // namespace kestrune::tools
