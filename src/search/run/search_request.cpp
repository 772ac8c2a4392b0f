// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_request.h"

#include <text/text_positions.h>

#include <utility>

namespace kestrune::search {

// The match count stays 0; every error field of the compile result is carried over as it is.
run_status compile_error_status(const compile_result& compiled) {
    return {run_status::kind::compile_error,
            0,
            compiled.message,
            compiled.position,
            compiled.code,
            compiled.character,
            compiled.explanation,
            compiled.length};
}

const compile_result& search_cache::compile(const std::string& text, bool case_sensitive) {
    // Recompiles only when the pattern text or the case option differs from last time; the first
    // call always compiles, since m_filled starts false.
    if (!m_filled || text != m_text || case_sensitive != m_case_sensitive) {
        m_result = pattern::compile(text, case_sensitive);
        m_text = text;
        m_case_sensitive = case_sensitive;
        m_filled = true;
    }
    return m_result;
}

const prepared_text& search_cache::prepare(const std::shared_ptr<const std::string>& text) {
    // lock() gives null once the last owner of the old text lets go, so a new string that happens
    // to reuse its address is still prepared afresh.
    if (!m_prepared || m_prepared_text.lock() != text) {
        // The preparation views *text without owning it; the caller's shared pointer keeps the
        // bytes alive while it is used.
        m_prepared.emplace(*text);
        m_prepared_text = text;
    }
    return *m_prepared;
}

namespace {

search_outcome compute(const search_request& request, const search_control& control,
                       search_cache* cache) {
    search_outcome outcome;
    outcome.generation = request.generation;
    outcome.text_version = request.text.version();
    // A run stopped before it started skips compiling and writing out the text, yet still carries
    // its generation and text version.
    if (control.stop.stop_requested()) {
        outcome.status.what = run_status::kind::cancelled;
        return outcome;
    }

    compile_result fresh;
    const compile_result& compiled =
        cache ? cache->compile(request.pattern_text, request.options.case_sensitive)
              : (fresh = pattern::compile(request.pattern_text, request.options.case_sensitive));
    if (!compiled) {
        outcome.status = compile_error_status(compiled);
        return outcome;
    }

    std::shared_ptr<const std::string> text = request.text.contiguous();
    outcome.text = text;
    // A copy of the caller's control with this request's limits, leaving the caller's own value
    // untouched.
    search_control limited = control;
    limited.limits = request.limits;
    std::optional<prepared_text> fresh_text;
    // Same pattern as for the compile: without a cache the optional holds the preparation for this
    // call only.
    const prepared_text& prepared = cache ? cache->prepare(text) : fresh_text.emplace(*text);
    auto results = std::make_shared<const result_set>(
        compiled.compiled->search_all(prepared, request.options.multi_line, limited));
    if (results->cancelled()) {
        outcome.status.what = run_status::kind::cancelled;
        return outcome;  // the records go with `results` here, on the searching thread
    }
    outcome.status.match_count = results->size();
    // A search cut short keeps the matches it found and reports why it stopped, alongside the
    // count.
    if (results->cut_short()) {
        outcome.status.what = run_status::kind::cut_short;
        outcome.status.message = results->stop_reason();
        outcome.status.code = results->stop_code();
    }
    // Line and UTF-16 positions over the text, for the window to place marks and picks.
    auto index = results->size() > 0 ? std::make_shared<const text::text_index>(*text) : nullptr;
    outcome.lines = match_lines(std::move(text), std::move(results), std::move(index));
    return outcome;
}

}  // namespace

search_outcome run_search(const search_request& request, const search_control& control,
                          search_cache* cache) {
    // Timed on the steady clock, so the measured time cannot go backwards when the wall clock
    // changes.
    const auto start = std::chrono::steady_clock::now();
    search_outcome outcome = compute(request, control, cache);
    outcome.run_time = std::chrono::steady_clock::now() - start;
    return outcome;
}

search_outcome shared_search_cache::run(const search_request& request,
                                        const search_control& control) {
    // The lock is held for the whole run, so an overlapping run waits until this one returns.
    const std::lock_guard lock(m_mutex);
    return run_search(request, control, &m_cache);
}

}  // namespace kestrune::search
