// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf32_layer.h"

#include "layers/boost_frame.h"

namespace kestrune::search::detail::utf32_layer {

// The layer is taken only when it is let in, when the pattern repeats "." or the choice asks for
// every place it applies, when the request has no step limit, and when the text has a UTF-32 copy,
// so search can read that copy without checking it.
bool takes(const layer_request& request) {
    return request.layers.utf32 &&
           (request.pattern.gains_from_utf32 || request.layers.wherever_it_applies) &&
           request.no_step_limit() && request.text.utf32();
}

std::optional<result_set> search(const layer_request& request) {
    const utf32_copy* const copy = request.text.utf32();
    return search_through_boost(
        request, {.layer = matcher_layer::utf32, .reads = copy}, [&](boost_run& run) {
            using points = checked_pointer<UChar32>;
            // Boost walks the copy one code point at a time, so a match position is an element
            // index from the copy's start; offsets turns that index into the position the results
            // record.
            utf32_copy::offsets offsets(*copy);
            run.collect(boost::regex_iterator<points, UChar32, class_table_traits>(
                            points(copy->begin()), points(copy->end()), request.pattern.matcher(),
                            run.flags),
                        [&](const points& at) {
                            return offsets.of(static_cast<std::size_t>(at.base() - copy->begin()));
                        });
        });
}

}  // namespace kestrune::search::detail::utf32_layer
