// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_state.h"

#include <utility>

#include "status_text.h"

namespace kestrune::presenter {

std::optional<search::search_request> search_state::request_run(std::string pattern_text,
                                                                document::text_snapshot text) {
    // The generation rises before the empty check, so even a refused request makes every
    // outstanding outcome stale. Clearing m_running means apply() rejects those outcomes.
    ++m_generation;
    m_running = false;
    if (pattern_text.empty() || text.empty()) {
        m_lines = {};
        if (m_view) {
            using kind = search::run_status::kind;
            search::run_status missing;
            // An empty pattern is checked first, so when both boxes are empty the status asks for
            // a pattern.
            missing.what = pattern_text.empty() ? kind::no_pattern : kind::no_text;
            // The emptied list is shown before the status, the same order apply() uses for an
            // outcome.
            m_view->show_lines(m_lines);
            m_view->show_status(missing);
        }
        return std::nullopt;
    }
    m_running = true;
    return search::search_request{m_generation, std::move(pattern_text), m_options, std::move(text),
                                  m_limits};
}

bool search_state::apply(const search::search_outcome& outcome) {
    // m_running also stops the same outcome from being applied twice, because the first apply
    // clears it.
    if (outcome.generation != m_generation || outcome.cancelled() || !m_running) return false;
    m_running = false;
    m_last_run_time = outcome.run_time;
    // An outcome that keeps the list leaves m_lines as it was. show_kept_lines() is called only
    // when there is a list to dim, and it comes before show_status() as search_view expects.
    if (!outcome.keeps_list()) {
        m_lines = outcome.lines;
        if (m_view) m_view->show_lines(m_lines);
    } else if (m_view && m_lines.size() > 0) {
        m_view->show_kept_lines();
    }
    if (m_view) m_view->show_status(outcome.status);
    return true;
}

bool search_state::toggle(option_button button) {
    bool* flag = nullptr;
    switch (button) {
        case option_button::instant_run:
            flag = &m_instant_run;
            break;
        case option_button::multi_line:
            flag = &m_options.multi_line;
            break;
        case option_button::case_sensitive:
            flag = &m_options.case_sensitive;
            break;
    }
    *flag = !*flag;
    // Only the flipped button's caption is refreshed. The return value reads instant run after the
    // flip, so turning it off returns false and turning it on returns true.
    if (m_view) m_view->set_caption(button, caption(button, *flag));
    return m_instant_run;
}

// Call this after attach_view(). Otherwise the captions stay unset until a button is toggled,
// since toggle() is the only other place this class sets them.
void search_state::show_options() const {
    if (!m_view) return;
    m_view->set_caption(option_button::instant_run,
                        caption(option_button::instant_run, m_instant_run));
    m_view->set_caption(option_button::multi_line,
                        caption(option_button::multi_line, m_options.multi_line));
    m_view->set_caption(option_button::case_sensitive,
                        caption(option_button::case_sensitive, m_options.case_sensitive));
}

}  // namespace kestrune::presenter
