// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "character_format.h"
#include "pattern.h"
#include "search_view.h"

namespace kestrune::search {

/// The caption of `button` for the option value `on`, e.g. "即时执行：真".
[[nodiscard]] std::string_view caption(option_button button, bool on);

/// The tester's state: the three options, the pattern, the results of the last run and the
/// text box's character format. It reaches the window only through the attached view.
class search_state {
public:
    search_state() = default;

    /// The view the runs read from and write to; nullptr detaches (runs then do nothing).
    void attach_view(search_view* view) { m_view = view; }

    /// Reads both boxes once, compiles with the case option and lists every match. An empty
    /// box or a pattern that does not compile stops the run and leaves the list as it was.
    void run();
    /// The run, only while instant run is on.
    void instant_run();

    void toggle_instant_run();
    void toggle_multi_line();
    void toggle_case_sensitive();
    /// Turns all three options on, without a run and without captions.
    void set_initial_options();

    [[nodiscard]] bool instant_run_on() const { return m_instant_run; }
    [[nodiscard]] bool multi_line_on() const { return m_multi_line; }
    [[nodiscard]] bool case_sensitive_on() const { return m_case_sensitive; }

    [[nodiscard]] const pattern& current_pattern() const { return m_pattern; }
    /// The lines of the last run that got past its guards.
    [[nodiscard]] const match_lines& lines() const { return m_lines; }
    [[nodiscard]] character_format& text_format() { return m_format; }

private:
    void toggle(bool& flag, option_button button);

    search_view* m_view = nullptr;
    bool m_instant_run = false;
    bool m_multi_line = false;
    bool m_case_sensitive = false;
    pattern m_pattern;
    match_lines m_lines;
    character_format m_format;
};

/// The program-wide search state: created at start, released once by the exit routine.
search_state& initialise_search_state();
/// The state made by initialise_search_state(); nullptr before it or after release.
search_state* current_search_state();
void release_search_state();

}  // namespace kestrune::search
