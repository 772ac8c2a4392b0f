// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "layers/layer.h"

// The plain layer: Boost's iterator over the UTF-8 text; it takes every search.
namespace kestrune::search::detail::plain_layer {

/// Every search.
[[nodiscard]] bool takes(const layer_request& request);
[[nodiscard]] std::optional<result_set> search(const layer_request& request);

}  // namespace kestrune::search::detail::plain_layer
