// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefilter_layer.h"

#include "layers/boost_frame.h"
#include "prefilter_iterator.h"

namespace kestrune::search::detail::prefilter_layer {

bool takes(const layer_request& request) {
    // A pattern that repeats '.' gains more from the UTF-32 copy, where Boost jumps over a run.
    const bool utf32_first = request.layers.utf32 && request.pattern.gains_from_utf32;
    return request.layers.prefilter && request.pattern.prefilter && request.no_step_limit() &&
           request.text.is_utf8() && !utf32_first;
}

std::optional<result_set> search(const layer_request& request) {
    const boost_frame_options options{
        .layer = matcher_layer::prefilter, .shares_state_budget = true, .always_gated = true};
    return search_through_boost(request, options, [&](boost_run& run) {
        const compiled_pattern& compiled = request.pattern;
        const literal_finder* const texts =
            compiled.prefilter_texts ? &*compiled.prefilter_texts : nullptr;
        // Over an ASCII text through Boost over bytes where that applies.
        if (request.text.is_ascii() && compiled.ascii()) {
            run.collect(prefilter_iterator<checked_text_iterator, ascii_regex>(
                            run.first, run.last, *compiled.ascii(), run.flags, *compiled.prefilter,
                            run.latest_start, texts),
                        run.byte_offset());
        } else {
            run.collect(prefilter_iterator<checked_utf8_iterator, boost::u32regex>(
                            run.first, run.last, compiled.regex, run.flags, *compiled.prefilter,
                            run.latest_start, texts),
                        run.byte_offset());
        }
    });
}

}  // namespace kestrune::search::detail::prefilter_layer
