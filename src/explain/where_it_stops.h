// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/pattern.h>
#include <search/search_options.h>
#include <syntax/tree.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::explain {

/// How far a pattern gets in a text: the longest leading part of the pattern, cut between the
/// items of its top-level sequence, that still matches somewhere, and the item after it.
struct stop_point {
    std::size_t parts = 0;                ///< items of the top-level sequence
    std::size_t matched_parts = 0;        ///< leading items that still match together
    syntax::span matched;                 ///< the pattern's part that matches (may be empty)
    std::optional<syntax::span> failing;  ///< the next item; none when the whole pattern matches
    /// The leading part's first match in the text (bytes); none when no item matches.
    std::optional<std::size_t> match_offset;
    std::size_t match_length = 0;
    /// A search ended by a matcher limit or a stop request: the answer is not to be trusted.
    std::string stop_reason;
    bool cancelled = false;
};

/// Searches `text` for ever shorter leading parts of the pattern read into `t` (halving the
/// range of lengths each time: the searches are at most about log2 of the parts, plus the
/// whole pattern's), each with `control` as a search would run.
[[nodiscard]] stop_point where_it_stops(const syntax::tree& t, std::string_view text,
                                        const search::search_options& options,
                                        const search::search_control& control = {});

}  // namespace kestrune::explain
