// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_state.h"

#include <utility>

namespace kestrune::search {

// Each option has two fixed captions chosen by `on`; they are string literals, so the returned
// view stays valid for the life of the program.
std::string_view caption(option_button button, bool on) {
    switch (button) {
        case option_button::instant_run:
            return on ? "即时执行：真" : "即时执行：假";
        case option_button::multi_line:
            return on ? "多行模式：真" : "多行模式：假";
        case option_button::case_sensitive:
            return on ? "区分大小写：真" : "区分大小写：假";
    }
    // Reached only for a value outside the three enumerators; the caller then gets an empty view.
    return {};
}

void search_state::run() {
    if (!m_view) return;
    std::string pattern_text = m_view->read_pattern_text();
    // An empty pattern or subject returns before the view is touched, so the list and status line
    // keep whatever the previous run left.
    if (pattern_text.empty()) return;
    // The subject is shared so that `match_lines`, and any view that keeps it, can hold the text
    // alive after this run ends.
    auto subject = std::make_shared<std::string>(m_view->read_subject_text());
    if (subject->empty()) return;

    if (compile_result compiled = m_pattern.compile(pattern_text, m_case_sensitive); !compiled) {
        // The list keeps the last valid pattern's lines; only the status line changes.
        m_view->show_status({run_status::kind::compile_error, 0, std::move(compiled.message)});
        return;
    }
    auto results = std::make_shared<const result_set>(m_pattern.search_all(*subject));
    // Replaced only once compiling succeeded, so `lines()` always describes the last run that got
    // past every guard.
    m_lines = match_lines(std::move(subject), results);

    m_view->clear_match_list();
    m_view->add_match_lines(m_lines);
    // A cut-short search still lists the matches found before it stopped; the status carries their
    // count and the matcher's reason.
    if (results->cut_short())
        m_view->show_status({run_status::kind::cut_short, results->size(), results->stop_reason()});
    else
        m_view->show_status({run_status::kind::matches, results->size(), {}});
}

void search_state::instant_run() {
    if (m_instant_run) run();
}

// Order matters: the flag flips first, so both the caption and the run see the new value; case
// sensitivity reaches the pattern only through `run`'s compile call.
void search_state::toggle(bool& flag, option_button button) {
    flag = !flag;
    if (m_view) m_view->set_caption(button, caption(button, flag));
    if (button == option_button::multi_line) m_pattern.set_multi_line(flag);
    if (m_instant_run) run();
}

void search_state::toggle_instant_run() {
    toggle(m_instant_run, option_button::instant_run);
}
void search_state::toggle_multi_line() {
    toggle(m_multi_line, option_button::multi_line);
}
void search_state::toggle_case_sensitive() {
    toggle(m_case_sensitive, option_button::case_sensitive);
}

void search_state::set_initial_options() {
    m_instant_run = true;
    m_multi_line = true;
    m_case_sensitive = true;
    // Keeps the pattern's multi-line setting in step with `m_multi_line`; the view's captions are
    // left as they are.
    m_pattern.set_multi_line(true);
}

namespace {
std::unique_ptr<search_state>& state_slot() {
    static std::unique_ptr<search_state> state;
    return state;
}
}  // namespace

search_state& initialise_search_state() {
    auto& slot = state_slot();
    // Repeated calls return the same state; after `release_search_state()` the next call makes a
    // fresh one.
    if (!slot) slot = std::make_unique<search_state>();
    return *slot;
}

search_state* current_search_state() {
    return state_slot().get();
}

void release_search_state() {
    state_slot().reset();
}

}  // namespace kestrune::search
