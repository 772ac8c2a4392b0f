// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kestrune::search {

/// How a pattern is compiled and searched; one value travels with every request.
struct search_options {
    bool multi_line = true;      ///< "^" and "$" also match at line breaks inside the text
    bool case_sensitive = true;  ///< false: compile with Unicode case folding

    friend bool operator==(const search_options&, const search_options&) = default;
};

/// Limits of one search all beyond the matcher's own guard.
struct search_limits {
    /// Steps through the text one match attempt may take before the search is cut short; 0 for
    /// none (only the matcher's own guard applies).
    std::size_t max_steps_per_attempt = 0;
    /// States the matcher may go through in the search for one match, whichever layer runs;
    /// 0 for its own guard's 100 million (tests set fewer to reach it quickly).
    std::size_t max_states_per_match = 0;
};

/// How far a running search has got, written by the searching thread and read by any other.
/// The matcher brings `bytes_done` up to date when asked (`ask`), so that following the text
/// costs nothing while nobody looks; `matches` is always current.
struct search_progress {
    std::atomic<std::size_t> bytes_done{0};   ///< the search has looked at least this far
    std::atomic<std::size_t> matches{0};      ///< matches found so far
    mutable std::atomic<bool> wanted{false};  ///< raised by a reader, lowered by the search

    /// Asks the search for a fresh `bytes_done`, in place at its next step.
    void ask() const { wanted.store(true, std::memory_order_relaxed); }
};

/// How far the request being computed has got, as the window shows it.
struct progress_snapshot {
    std::uint64_t generation = 0;  ///< the request it is for; 0 when none has started
    std::size_t bytes_done = 0;
    std::size_t text_bytes = 0;
    std::size_t matches = 0;
};

}  // namespace kestrune::search
