// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/search_options.h>

namespace kestrune::presenter {

/// The tester's three options: instant run, and how a pattern is compiled and searched.
struct tester_options {
    bool instant_run = true;
    search::search_options search;
};

/// The options the tester starts with, all on: the window's buttons, a session that says
/// nothing else, and regex-findall without -i or -s.
inline constexpr tester_options starting_options{
    .instant_run = true, .search = {.multi_line = true, .case_sensitive = true}};

}  // namespace kestrune::presenter
