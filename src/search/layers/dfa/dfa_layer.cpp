// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dfa_layer.h"

#include "dfa_search.h"
#include "layers/boost_frame.h"

namespace kestrune::search::detail::dfa_layer {

bool takes(const layer_request& request) {
    // A pattern that repeats '.' gains more from the UTF-32 copy, where Boost jumps over a run.
    const bool utf32_first = request.layers.utf32 && request.pattern.gains_from_utf32;
    return request.layers.dfa && request.no_step_limit() && request.text.is_utf8() &&
           !utf32_first && request.pattern.dfa();
}

std::optional<result_set> search(const layer_request& request) {
    // Where the automata only find where a match may be, Boost may try many places for one
    // match: they share what the plain path's one search may use.
    const bool exact = request.pattern.dfa()->exact();
    return search_through_boost(
        request, {.layer = matcher_layer::dfa, .shares_state_budget = !exact, .always_gated = true},
        [&](boost_run& run) {
            const compiled_pattern& compiled = request.pattern;
            const bool has_groups = run.stride > 1;
            const auto byte_offset = run.byte_offset();
            const std::optional<dfa_candidates> candidates = dfa_candidates::of(compiled);
            const auto record = [&](const char* start, const char* end, const dfa_groups& groups) {
                if (groups.boost) {
                    run.push_groups(*groups.boost, byte_offset);
                } else {
                    const auto offset = [&](const char* at) {
                        return static_cast<std::int32_t>(at - run.first);
                    };
                    run.records().push_back({offset(start), offset(end) - offset(start)});
                    for (std::size_t g = 1; g < run.stride; ++g) {
                        const char* const from = groups.filler->slot(2 * g);
                        const char* const to = groups.filler->slot(2 * g + 1);
                        if (from && to) {
                            run.records().push_back({offset(from), offset(to) - offset(from)});
                        } else {
                            run.records().push_back({});
                        }
                    }
                }
                const std::size_t found = run.records().size() / run.stride;
                run.guard().attempt_done(found);
                run.budget().refill();
                return found != request.control.max_matches;
            };
            const auto find_all = [&](const auto& regex) {
                dfa_find_all(*compiled.dfa(), regex, request.multi_line, has_groups, run.first,
                             run.last, run.latest_start, candidates ? &*candidates : nullptr,
                             record);
            };
            // Where the automata only find where a match may be, the matcher's attempts are
            // most of the work: they take the copy of the pattern with the faster class checks.
            if (exact) {
                find_all(compiled.regex);
            } else {
                find_all(compiled.matcher());
            }
        });
}

}  // namespace kestrune::search::detail::dfa_layer
