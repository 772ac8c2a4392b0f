// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "plain_layer.h"

#include "layers/boost_frame.h"

namespace kestrune::search::detail::plain_layer {

// It takes every search, and as the table's last row it only sees searches that every earlier
// layer passed over or handed back.
bool takes(const layer_request&) {
    return true;
}

std::optional<result_set> search(const layer_request& request) {
    // search_through_boost sets up the run and its result for the plain layer; the lambda only
    // chooses how the bytes are decoded and hands the match iterator and byte offset to
    // run.collect.
    return search_through_boost(request, {.layer = matcher_layer::plain}, [&](boost_run& run) {
        if (request.text.is_utf8()) {
            using decoder = checked_utf8_iterator;
            run.collect(
                boost::regex_iterator<decoder, UChar32, class_table_traits>(
                    decoder(run.first), decoder(run.last), request.pattern.matcher(), run.flags),
                run.byte_offset());
        } else {
            // Boost's own decoder says where a text that is not well-formed UTF-8 goes wrong.
            using decoder = checked_boost_utf8_iterator;
            // Here each decoder is built from its position together with both ends of the range,
            // where the well-formed branch passes only the position.
            run.collect(
                boost::regex_iterator<decoder, UChar32, class_table_traits>(
                    decoder(run.first, run.first, run.last), decoder(run.last, run.first, run.last),
                    request.pattern.matcher(), run.flags),
                run.byte_offset());
        }
    });
}

}  // namespace kestrune::search::detail::plain_layer
