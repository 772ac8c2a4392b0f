// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/pattern.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "format.h"

namespace kestrune::replace {

/// The groups a format may name in the matches of `results`.
[[nodiscard]] format_groups groups_of(const search::result_set& results);
/// The groups a format may name in the matches of `compiled`.
[[nodiscard]] format_groups groups_of(const search::pattern& compiled);

/// Takes the result text piece by piece, in order; false when it could not take a piece
/// (a failed write), which ends the replacement.
using result_sink = std::function<bool(std::string_view)>;

/// How far a running replacement has got, written by its thread and read by any other.
struct replace_progress {
    std::atomic<std::size_t> bytes_done{0};  ///< bytes of the text behind the replacement
};

struct replace_control {
    std::stop_token stop{};                ///< a stop request ends the replacement soon
    replace_progress* progress = nullptr;  ///< updated as it goes, when given
    bool first_only = false;               ///< only the first match, as s/// without /g
    /// Keep where the replacements land in the result (for a result_map).
    bool record_places = false;
    std::size_t chunk_bytes = std::size_t{1} << 20;  ///< the most bytes handed over at once
    /// A result longer than this is not made: the replacement ends as soon as it is passed,
    /// so a format like $' over many matches is refused at once instead of counted to the end.
    std::uint64_t max_result_bytes = std::numeric_limits<std::uint64_t>::max();
};

/// Where the replacements land in the result text, kept in little memory: the result offset
/// of every `step`-th replacement. A result_map finds the others by formatting the few
/// replacements after one of these again.
class replacement_places {
public:
    static constexpr std::size_t step = 64;

    /// Replacements made.
    [[nodiscard]] std::size_t size() const { return m_count; }
    /// Bytes of heap memory the places take.
    [[nodiscard]] std::size_t bytes() const { return m_starts.capacity() * sizeof(std::uint64_t); }

private:
    friend class replacer;
    friend class result_map;
    std::vector<std::uint64_t> m_starts;  ///< result offset of replacement step * k
    std::size_t m_count = 0;
};

/// What a replacement did.
struct replace_outcome {
    std::size_t replacements = 0;  ///< matches replaced
    std::uint64_t result_bytes = 0;
    bool cancelled = false;     ///< stopped from outside; the pieces handed over are no result
    bool sink_failed = false;   ///< the sink refused a piece; the pieces handed over are no result
    bool too_large = false;     ///< passed max_result_bytes; the pieces handed over are no result
    replacement_places places;  ///< when record_places was asked for

    [[nodiscard]] bool complete() const { return !cancelled && !sink_failed && !too_large; }
};

/// Replaces the matches of `results` in `text`, the text they were found in, by `format`, and
/// hands the whole result text to `sink` in pieces of at most `control.chunk_bytes` (a large
/// stretch between matches goes straight from `text`). No second search: the prefix of a match
/// is the text since the previous match, as Boost's iterator gives it. Case changes map one
/// code point at a time with ICU's simple mappings, as Boost's ICU traits do. An empty `sink`
/// only counts the result's bytes.
replace_outcome replace_all(const parsed_format& format, std::string_view text,
                            const search::result_set& results, const result_sink& sink,
                            const replace_control& control = {});

/// The whole result text in one string, or nothing when stopped.
[[nodiscard]] std::optional<std::string> replaced_text(const parsed_format& format,
                                                       std::string_view text,
                                                       const search::result_set& results,
                                                       const replace_control& control = {});

}  // namespace kestrune::replace
