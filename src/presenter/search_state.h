// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <options/tester_options.h>
#include <search/match_lines.h>
#include <search/run/search_request.h>
#include <search/search_options.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "search_view.h"

namespace kestrune::presenter {

/// The tester's state: the three options and the lines of the last run shown. A run is a request
/// the window hands to a worker and an outcome that comes back: each request gets a new generation
/// number, and only the outcome of the newest request reaches the view, so a late outcome of an
/// older run is never shown.
class search_state {
public:
    search_state() = default;

    /// The view outcomes and captions go to; nullptr detaches.
    void attach_view(search_view* view) { m_view = view; }

    /// A request for the boxes' contents, or nothing when either box is empty: the list then
    /// empties and the status line says which box is empty, since a list of matches in a text
    /// that is gone would be wrong. Either way, outcomes of earlier requests are stale from now
    /// on.
    [[nodiscard]] std::optional<search::search_request> request_run(std::string pattern_text,
                                                                    document::text_snapshot text);

    /// Shows `outcome` when it answers the newest request: the lines (unless the pattern did not
    /// compile, which keeps the list) and the status. Returns false for a stale or stopped one.
    bool apply(const search::search_outcome& outcome);

    /// Flips an option and shows its caption. Returns true when a run should follow, which is
    /// whenever instant run is on afterwards.
    bool toggle(option_button button);
    /// Shows the three options' captions as the options stand.
    void show_options() const;

    [[nodiscard]] bool instant_run_on() const { return m_instant_run; }
    [[nodiscard]] const search::search_options& options() const { return m_options; }

    /// True from a request until its outcome is applied.
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] std::uint64_t generation() const { return m_generation; }
    /// The lines of the last outcome that replaced the list.
    [[nodiscard]] const search::match_lines& lines() const { return m_lines; }
    /// The worker's own time for the outcome shown last.
    [[nodiscard]] std::chrono::nanoseconds last_run_time() const { return m_last_run_time; }

    /// Limits given to every request (tests lower the step limit to reach it quickly).
    void set_limits(search::search_limits limits) { m_limits = limits; }

private:
    search_view* m_view = nullptr;
    bool m_instant_run = options::starting_options.instant_run;
    search::search_options m_options{.multi_line = options::starting_options.multi_line,
                                     .case_sensitive = options::starting_options.case_sensitive};
    search::search_limits m_limits;
    std::uint64_t m_generation = 0;
    bool m_running = false;
    search::match_lines m_lines;
    std::chrono::nanoseconds m_last_run_time{0};
};

}  // namespace kestrune::presenter
