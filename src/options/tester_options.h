// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kestrune::options {

/// The tester's three options: instant run, and how a pattern is compiled and searched.
struct tester_options {
    bool instant_run = true;
    bool multi_line = true;      ///< "^" and "$" also match at line breaks inside the text
    bool case_sensitive = true;  ///< false: compile with Unicode case folding
};

/// The options the tester starts with, all on: the window's buttons, a session that says
/// nothing else, and regex-findall without -i or -s.
inline constexpr tester_options starting_options{
    .instant_run = true, .multi_line = true, .case_sensitive = true};

}  // namespace kestrune::options
