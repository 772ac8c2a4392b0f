// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <document/text_document.h>
#include <search/match_lines.h>
#include <search/pattern.h>
#include <search/search_options.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace kestrune::search {

/// One run to compute: a snapshot of the pattern box, the options and the text, taken on the
/// window's thread. The text snapshot never changes, so a worker can write it out and search it
/// while the window goes on editing the document.
struct search_request {
    std::uint64_t generation = 0;  ///< the run this is; a later run has a larger number
    std::string pattern_text;
    search_options options;
    document::text_snapshot text;
    search_limits limits;
};

/// What the status line reports after a run, or after a run that found a box empty
/// (no_pattern, no_text).
struct run_status {
    enum class kind { matches, compile_error, cut_short, cancelled, no_pattern, no_text };
    kind what = kind::matches;
    std::size_t match_count = 0;
    std::string message;                 ///< the matcher's message for compile_error and cut_short
    std::ptrdiff_t error_position = -1;  ///< the pattern byte a compile error points at
    /// The matcher's error code for compile_error and cut_short.
    error_code code = boost::regex_constants::error_ok;
    std::ptrdiff_t error_character =
        -1;  ///< code points before the place a compile error points at
    /// The compile error in Chinese, from the pattern's syntax tree (empty when it has none).
    std::string explanation;
    std::ptrdiff_t error_length = 0;  ///< bytes of the construct a compile error points at

    friend bool operator==(const run_status&, const run_status&) = default;
};

/// The status of a run whose pattern did not compile: `compiled`'s message, place and words.
[[nodiscard]] run_status compile_error_status(const compile_result& compiled);

/// The result of one request, applied as a whole on the window's thread.
struct search_outcome {
    std::uint64_t generation = 0;
    run_status status;
    match_lines lines;  ///< the new list; unused when the pattern did not compile
    /// The version of the text searched (`text_snapshot::version`); the lines hold that text
    /// written out, unless the pattern did not compile.
    std::uint64_t text_version = 0;
    /// The text searched, written out in one buffer (nullptr when the pattern did not
    /// compile): the document adopts it, so later runs over the same text do not write it out
    /// again.
    std::shared_ptr<const std::string> text;
    /// How long the worker took: writing the text out, compiling and searching.
    std::chrono::nanoseconds run_time{0};

    /// A pattern that does not compile leaves the list as it was.
    [[nodiscard]] bool keeps_list() const { return status.what == run_status::kind::compile_error; }
    [[nodiscard]] bool cancelled() const { return status.what == run_status::kind::cancelled; }
};

/// Keeps the pattern compiled last, so runs that change only the text or the line mode do not
/// compile again, and the text prepared last, so runs over the same text (typing a pattern) do
/// not prepare it again. Used by one thread at a time.
class search_cache {
public:
    [[nodiscard]] const compile_result& compile(const std::string& text, bool case_sensitive);
    /// `text` prepared: what was worked out for it last time, while the same text is alive.
    /// The caller holds `text` while it uses the preparation.
    [[nodiscard]] const prepared_text& prepare(const std::shared_ptr<const std::string>& text);

private:
    std::string m_text;
    bool m_case_sensitive = true;
    bool m_filled = false;
    compile_result m_result;
    // Not kept alive here: a text nobody holds any more is freed.
    std::weak_ptr<const std::string> m_prepared_text;
    std::optional<prepared_text> m_prepared;
};

/// Computes `request`: compile with its case option, then search all with its line mode.
/// Stops within microseconds of a stop request on `control.stop`, with a cancelled outcome.
[[nodiscard]] search_outcome run_search(const search_request& request,
                                        const search_control& control = {},
                                        search_cache* cache = nullptr);

/// One search_cache for runs on threads that may overlap, as when each run has a worker of its
/// own and a new run starts while the one it superseded is still stopping: a run takes the
/// cache for its whole length, so the next waits for the stopped one to let go (microseconds
/// once it sees the stop) and then finds the pattern compiled and the text prepared last.
class shared_search_cache {
public:
    /// run_search() of `request` with the cache.
    [[nodiscard]] search_outcome run(const search_request& request, const search_control& control);

private:
    std::mutex m_mutex;
    search_cache m_cache;  ///< guarded by m_mutex
};

}  // namespace kestrune::search
