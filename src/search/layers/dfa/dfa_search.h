// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <boost/regex/icu.hpp>
#include <optional>

#include "checked_text_iterator.h"
#include "dfa_program.h"
#include "group_filler.h"
#include "lazy_dfa.h"

namespace kestrune::search::detail {

/// The groups of one match the automata found: Boost's match, or the filler's slots.
struct dfa_groups {
    const boost::match_results<checked_utf8_iterator>* boost = nullptr;
    const group_filler* filler = nullptr;
};

/// Every match of `regex` in the well-formed UTF-8 text [first, last), as Boost's find-all gives
/// them, found by `program`'s automata (which take no pattern that may match nothing): the
/// forward one finds where the leftmost match ends, the reverse one where it starts. Without
/// groups that is the match; with groups the program's groups automaton fills them in over
/// what the forward one read, or where it has none or cannot tell, Boost by one attempt
/// anchored at the start. Where the automata give up (their cache thrashes) or the matcher
/// disagrees with them, Boost goes on alone from there. No match starts after `latest_start`.
///
/// A program that is not exact finds where a match may start: its groups automaton (or, where
/// that cannot tell, Boost) tries one attempt anchored there and, where it finds none, the
/// automata look again one character on.
///
/// With `candidates`, the forward automaton jumps from its start state to the next place they
/// give where a match may start.
///
/// `record(start, end, groups)` takes each match and its groups (none set without groups), and
/// returns false when no further match is wanted.
template <typename Regex, typename Record>
void dfa_find_all(const dfa_program& program, const Regex& regex, bool multi_line, bool has_groups,
                  const char* first, const char* last, const char* latest_start,
                  const dfa_candidates* candidates, Record&& record) {
    using iterator = checked_utf8_iterator;
    lazy_dfa forward(program, false, multi_line, candidates);
    lazy_dfa reverse(program, true, multi_line);
    const boost::match_flag_type flags =
        multi_line ? boost::match_default : boost::match_single_line;
    boost::match_results<iterator> m;
    std::optional<group_filler> filler;
    if (has_groups && !program.groups().code.empty() &&
        program.group_slots() <= 2 * (regex.mark_count() + 1))
        filler.emplace(program, multi_line);
    const auto boost_search = [&](const char* from, boost::match_flag_type extra) {
        if (from != first) extra |= boost::match_prev_avail;
        return boost::regex_search(iterator(from), iterator(last), m, regex, flags | extra,
                                   iterator(first));
    };
    const char* at = first;
    bool boost_alone = false;
    boost::match_flag_type after_empty = boost::match_default;
    // A program that is not exact: the places tried, and the bytes the automata jumped over to
    // reach them. Where they find a place at almost every character (`(.)\1`), they cost more
    // than they spare: the groups automaton then tries every place itself, or, without one,
    // Boost goes on alone.
    std::size_t places_tried = 0;
    std::size_t bytes_jumped = 0;
    constexpr std::size_t places_before_judging = 256;
    bool every_place = false;
    // Tries a program that is not exact at `start`: where to go on; `start` itself where Boost
    // should go on alone (a match of nothing, which such a program does not expect); nullptr
    // when no further match is wanted.
    const auto try_place = [&](const char* start) -> const char* {
        step_guard::step_if_watched(start);
        const char* const matched =
            filler ? filler->match(first, start, last) : group_filler::undecided;
        const char* found = nullptr;
        if (matched != group_filler::undecided) {
            found = matched;
        } else if (boost_search(start, boost::match_continuous)) {
            found = m[0].second.base();
        }
        if (found == start) return start;
        if (!found) return start + text::utf8_length(*start);
        const dfa_groups groups = matched != group_filler::undecided
                                      ? dfa_groups{.filler = &*filler}
                                      : dfa_groups{.boost = &m};
        return record(start, found, groups) ? found : nullptr;
    };
    while (at < last && at <= latest_start) {
        if (every_place) {
            const char* const next = try_place(at);
            if (!next) return;
            boost_alone = next == at;
            every_place = !boost_alone;
            at = next;
            continue;
        }
        if (!boost_alone) {
            const char* const end = forward.end_of_leftmost(first, at, last);
            if (!end) return;
            if (end != lazy_dfa::gave_up) {
                const char* const start = reverse.start_back_from(first, at, end, last);
                if (start && start != lazy_dfa::gave_up && start < end) {
                    if (!program.exact()) {
                        ++places_tried;
                        bytes_jumped += static_cast<std::size_t>(start - at);
                        if (places_tried >= places_before_judging && bytes_jumped < places_tried) {
                            every_place = filler.has_value();
                            boost_alone = !every_place;
                            continue;
                        }
                        const char* const next = try_place(start);
                        if (!next) return;
                        boost_alone = next == start;
                        if (!boost_alone) at = next;
                        continue;
                    }
                    // A stop request or progress is seen between matches too, however short.
                    step_guard::step_if_watched(end);
                    if (!has_groups) {
                        if (!record(start, end, dfa_groups{})) return;
                        at = end;
                        continue;
                    }
                    if (filler && filler->fill(first, start, forward.stopped_at(), last) == end) {
                        if (!record(start, end, dfa_groups{.filler = &*filler})) return;
                        at = end;
                        continue;
                    }
                    if (boost_search(start, boost::match_continuous) && m[0].second.base() == end) {
                        if (!record(start, end, dfa_groups{.boost = &m})) return;
                        at = end;
                        continue;
                    }
                }
            }
            boost_alone = true;
        }
        // As Boost's own iterator: after an empty match, none at the same place.
        if (!boost_search(at, after_empty)) return;
        const char* const start = m[0].first.base();
        const char* const end = m[0].second.base();
        if (!record(start, end, dfa_groups{.boost = &m})) return;
        after_empty =
            start == end ? boost::regex_constants::match_not_initial_null : boost::match_default;
        at = end;
    }
}

}  // namespace kestrune::search::detail
