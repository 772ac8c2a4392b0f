// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dfa_candidates.h"

#include "compiled_pattern.h"
#include "layers/prefilter/prefilter_iterator.h"

namespace kestrune::search::detail {

std::optional<dfa_candidates> dfa_candidates::of(const compiled_pattern& pattern) {
    if (!pattern.prefilter || pattern.prefilter->how != prefilter_plan::restart::fixed_distance)
        return std::nullopt;
    // One character that starts every match: the start state's own skip stops at it already.
    if (!pattern.prefilter_texts && pattern.prefilter->distance == 0) return std::nullopt;
    return dfa_candidates{.texts = pattern.prefilter_texts ? &*pattern.prefilter_texts : nullptr,
                          .byte = pattern.prefilter->literal,
                          .distance = pattern.prefilter->distance};
}

const char* dfa_candidates::next(const char* at, const char* last) const {
    // A match starting at or after `at` holds its literal at least `distance` code points on.
    const char* const scan = code_points_on(at, last, distance);
    if (!scan) return nullptr;
    const char* const literal = texts ? texts->find(scan, last) : find_byte(scan, last, byte);
    return literal ? code_points_back(literal, distance) : nullptr;
}

}  // namespace kestrune::search::detail
