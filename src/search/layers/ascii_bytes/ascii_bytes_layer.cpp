// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ascii_bytes_layer.h"

#include "layers/boost_frame.h"

namespace kestrune::search::detail::ascii_bytes_layer {

// Takes the search only with the layer allowed, no step limit and an all-ASCII text; ascii() comes
// last, so the byte regex is compiled only when the cheaper checks pass.
bool takes(const layer_request& request) {
    return request.layers.ascii_bytes && request.no_step_limit() && request.text.is_ascii() &&
           request.pattern.ascii();
}

std::optional<result_set> search(const layer_request& request) {
    return search_through_boost(
        request, {.layer = matcher_layer::ascii_bytes}, [&](boost_run& run) {
            using text_iterator = checked_text_iterator;
            // One byte is one character here, so offsets are read straight off the iterator's base
            // pointer.
            run.collect(boost::regex_iterator<text_iterator, char, boost::cpp_regex_traits<char>>(
                            text_iterator(run.first), text_iterator(run.last),
                            *request.pattern.ascii(), run.flags),
                        run.byte_offset());
        });
}

}  // namespace kestrune::search::detail::ascii_bytes_layer
