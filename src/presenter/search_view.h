// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/match_lines.h>
#include <search/run/search_request.h>

#include <string_view>

namespace kestrune::presenter {

/// The three option toggle buttons.
enum class option_button { instant_run, multi_line, case_sensitive };

/// How the search state shows a run's outcome and the option captions in the main window.
/// Texts are UTF-8.
class search_view {
public:
    virtual ~search_view() = default;

    /// Replaces the match list with `lines`.
    virtual void show_lines(const search::match_lines& lines) = 0;
    /// The pattern did not compile and the list keeps the lines of the last pattern that
    /// compiled: they are shown as belonging to it until the next show_lines(). Comes just
    /// before the compile error's show_status().
    virtual void show_kept_lines() {}
    virtual void show_status(const search::run_status& status) = 0;
    virtual void set_caption(option_button button, std::string_view caption) = 0;
};

}  // namespace kestrune::presenter
