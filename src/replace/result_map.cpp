// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "result_map.h"

#include <algorithm>

#include "replacer.h"

namespace kestrune::replace {
namespace {

// The end is summed in 64 bits.
std::uint64_t end_of(const search::match_record& record) {
    return static_cast<std::uint64_t>(record.offset) + static_cast<std::uint64_t>(record.length);
}

/// Walks the replacements from the checkpoint at or before replacement `first`, each with where
/// it lands in the result: `visit(i, span)` returns false to stop.
template <class Visit>
void walk(const parsed_format& format, std::string_view text, const search::result_set& results,
          const std::vector<std::uint64_t>& starts, std::size_t count, std::size_t checkpoint,
          Visit visit) {
    // With no sink this replacer only counts bytes. The lengths come from the same formatting code
    // that run() used.
    replacer counter(format, text, results);
    std::size_t i = checkpoint * replacement_places::step;
    // The offset that run() recorded for replacement checkpoint * step, after its gap.
    std::uint64_t start = starts[checkpoint];
    for (; i < count; ++i) {
        const std::uint64_t end = start + counter.length_of(i);
        if (!visit(i, result_map::span{start, end})) return;
        if (i + 1 < count) {
            // The next replacement starts after the unchanged text between the two matches. For
            // example, if replacement 5 ends at result 40, match 5 ends at text 30 and match 6
            // starts at text 33, then replacement 6 starts at 43.
            start = end + (static_cast<std::uint64_t>(results.whole(i + 1).offset) -
                           end_of(results.whole(i)));
        }
    }
}

}  // namespace

result_map::span result_map::replacement(std::size_t i) const {
    span found;
    // Starting at checkpoint i / step formats at most `step` replacements; i = 130 formats 128,
    // 129 and 130. The visitor keeps the last span and stops once j reaches i.
    walk(m_format, m_text, m_results, m_places.m_starts, size(), i / replacement_places::step,
         [&](std::size_t j, span at) {
             found = at;
             return j < i;
         });
    return found;
}

std::vector<std::pair<std::size_t, result_map::span>> result_map::within(std::uint64_t from,
                                                                         std::uint64_t to,
                                                                         std::size_t most) const {
    std::vector<std::pair<std::size_t, span>> found;
    const auto& starts = m_places.m_starts;
    if (size() == 0 || from >= to || most == 0) return found;
    // The last checkpoint that starts at or before `from`.
    const auto after = std::upper_bound(starts.begin(), starts.end(), from);
    const auto checkpoint =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, after - starts.begin() - 1));
    walk(m_format, m_text, m_results, starts, size(), checkpoint, [&](std::size_t i, span at) {
        // Starts only grow, so once one starts at or past `to`, no later replacement reaches in.
        if (at.start >= to) return false;
        if (at.end > from || (at.start == at.end && at.start >= from)) found.emplace_back(i, at);
        return found.size() < most;
    });
    return found;
}

std::uint64_t result_map::result_position(std::size_t position) const {
    const std::size_t count = size();
    // With no replacements the result is the text itself.
    if (count == 0) return position;
    // The first replaced match that ends after `position`.
    std::size_t low = 0;
    std::size_t high = count;
    // This binary search relies on the matches' ends growing in order.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (end_of(m_results.whole(middle)) <= position)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == count) {
        const auto& last = m_results.whole(count - 1);
        // Past every replaced match, the distance from the last match's end carries over
        // unchanged.
        return replacement(count - 1).end + (position - end_of(last));
    }
    const auto match_start = static_cast<std::uint64_t>(m_results.whole(low).offset);
    const std::uint64_t start = replacement(low).start;
    // A position inside the match, or at its start, maps to the replacement's start. A position in
    // the gap before it counts back: for a match at text 50 whose replacement starts at result 70,
    // position 47 maps to 67.
    return match_start <= position ? start : start - (match_start - position);
}

}  // namespace kestrune::replace
