// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "layers/layer_table.h"

#include <array>

#include "layers/ascii_bytes/ascii_bytes_layer.h"
#include "layers/dfa/dfa_layer.h"
#include "layers/plain/plain_layer.h"
#include "layers/prefilter/prefilter_layer.h"
#include "layers/shape/shape_layer.h"
#include "layers/utf32/utf32_layer.h"

namespace kestrune::search {

namespace detail {
namespace {

// clang-format off
constexpr std::array table = {
    //    layer                       name         takes                    search
    layer{matcher_layer::shape,       "shape",     shape_layer::takes,      shape_layer::search},
    layer{matcher_layer::dfa,         "dfa",       dfa_layer::takes,        dfa_layer::search},
    layer{matcher_layer::prefilter,   "prefilter", prefilter_layer::takes,  prefilter_layer::search},
    layer{matcher_layer::ascii_bytes, "bytes",     ascii_bytes_layer::takes, ascii_bytes_layer::search},
    layer{matcher_layer::utf32,       "utf32",     utf32_layer::takes,      utf32_layer::search},
    layer{matcher_layer::plain,       "plain",     plain_layer::takes,      plain_layer::search},
};
// clang-format on

}  // namespace

// Gives a span over the file's static array, so the rows stay valid for any caller and keep the
// order in which search_through_layers tries them: shape, dfa, prefilter, bytes, utf32, plain.
std::span<const layer> layer_table() {
    return table;
}

result_set search_through_layers(const layer_request& request) {
    // A layer that takes the request but gives nullopt hands it on, and the loop goes on to the
    // next row that takes it, so one search may be started by several layers before one keeps it.
    for (const layer& row : table)
        if (row.takes(request))
            if (std::optional<result_set> results = row.search(request)) return std::move(*results);
    return {};  // not reached: the plain layer takes every search and keeps it
}

}  // namespace detail

// Linear lookup over the rows; an id with no row gives "?" instead of failing.
std::string_view layer_name(matcher_layer layer) {
    for (const detail::layer& row : detail::table)
        if (row.id == layer) return row.name;
    return "?";
}

// The inverse of layer_name, compared exactly on the short names, so "bytes" finds ascii_bytes
// while "ascii_bytes" gives nullopt.
std::optional<matcher_layer> layer_named(std::string_view name) {
    for (const detail::layer& row : detail::table)
        if (row.name == name) return row.id;
    return std::nullopt;
}

}  // namespace kestrune::search
