// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "layers/layer.h"

// The shape layer: a literal, or one code point of a set alone or as a run, found without Boost.
namespace kestrune::search::detail::shape_layer {

/// A pattern with a shape, without a step limit.
[[nodiscard]] bool takes(const layer_request& request);
[[nodiscard]] std::optional<result_set> search(const layer_request& request);

}  // namespace kestrune::search::detail::shape_layer
