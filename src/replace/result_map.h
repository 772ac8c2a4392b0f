// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "replace.h"

namespace kestrune::replace {

/// Places in a result that replace_all made with record_places from the same format, text and
/// matches: where each replacement lands, which replacements lie in a stretch of the result,
/// and where a place of the text went. Each answer formats again (counting bytes only) at most
/// replacement_places::step replacements before the ones asked about, so a screenful of a
/// result with millions of replacements costs microseconds. Holds references: the format, the
/// text, the matches and the places outlive it.
class result_map {
public:
    /// Bytes [start, end) of the result.
    struct span {
        std::uint64_t start = 0;
        std::uint64_t end = 0;

        friend bool operator==(const span&, const span&) = default;
    };

    result_map(const parsed_format& format, std::string_view text,
               const search::result_set& results, const replacement_places& places)
        : m_format(format), m_text(text), m_results(results), m_places(places) {}

    /// Replacements in the result.
    [[nodiscard]] std::size_t size() const { return m_places.size(); }
    /// Where replacement i (< size()) lands.
    [[nodiscard]] span replacement(std::size_t i) const;
    /// The replacements that reach into result bytes [from, to), in order, each with its
    /// number; at most `most` of them. An empty replacement counts when it stands in [from, to).
    [[nodiscard]] std::vector<std::pair<std::size_t, span>> within(std::uint64_t from,
                                                                   std::uint64_t to,
                                                                   std::size_t most) const;
    /// Where byte `position` of the text went: a byte between replaced matches to its copy, a
    /// place inside a replaced match to the start of its replacement.
    [[nodiscard]] std::uint64_t result_position(std::size_t position) const;

private:
    const parsed_format& m_format;
    std::string_view m_text;
    const search::result_set& m_results;
    const replacement_places& m_places;
};

}  // namespace kestrune::replace
