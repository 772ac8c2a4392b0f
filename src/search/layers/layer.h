// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pattern.h"

namespace kestrune::search::detail {

struct compiled_pattern;

/// One search all as a layer sees it: the compiled pattern, the text and the options.
struct layer_request {
    const compiled_pattern& pattern;
    const prepared_text& text;
    bool multi_line;
    const search_control& control;
    layer_choice layers;

    /// The step limit of one attempt also counts the scan between two matches, which a shape
    /// search does not do step by step, and Boost over bytes steps differently from Boost over
    /// UTF-8: with a limit set, only the plain path's own count gives its outcome.
    [[nodiscard]] bool no_step_limit() const { return control.limits.max_steps_per_attempt == 0; }
};

/// The parts of a result set that only the layers write.
struct result_writer {
    static record_store& records(result_set& results) { return results.m_records; }
    static void set_layer(result_set& results, matcher_layer layer) { results.m_layer = layer; }
    static void set_stride(result_set& results, std::size_t stride) { results.m_stride = stride; }
    static void cancel(result_set& results) { results.m_cancelled = true; }
    static void stop(result_set& results, std::string reason, error_code code) {
        results.m_stop_reason = std::move(reason);
        results.m_stop_code = code;
    }
};

/// One way of finding every match: a row of the layer table, tried in the table's order.
struct layer {
    matcher_layer id;
    std::string_view name;  ///< for tools and benchmarks
    /// Whether the layer takes this search: its pattern, its text and its options.
    bool (*takes)(const layer_request& request);
    /// Every match, or nothing when the layer hands the search on to the next one that takes it.
    std::optional<result_set> (*search)(const layer_request& request);
};

}  // namespace kestrune::search::detail
