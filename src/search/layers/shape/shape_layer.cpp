// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shape_layer.h"

#include "compiled_pattern.h"

namespace kestrune::search::detail::shape_layer {

bool takes(const layer_request& request) {
    return request.layers.shape && request.pattern.shape && request.no_step_limit();
}

std::optional<result_set> search(const layer_request& request) {
    const search_control& control = request.control;
    result_set results;
    result_writer::set_layer(results, matcher_layer::shape);
    record_store& records = result_writer::records(results);
    // A search for the first few matches grows an ordinary array instead.
    if (!control.max_matches) records.reserve_up_to(request.text.subject().size() + 1);
    switch (request.pattern.shape->find_all(request.text, records, control.stop, control.progress,
                                            control.max_matches)) {
        case shape_outcome::done:
            records.trim();
            return results;
        case shape_outcome::stopped:
            result_writer::cancel(results);
            records.trim();
            return results;
        case shape_outcome::not_utf8:
            break;  // Boost says where the text goes wrong, with the matches before it
    }
    return std::nullopt;
}

}  // namespace kestrune::search::detail::shape_layer
