// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "layers/layer.h"

// The prefilter layer: Boost let loose only near a literal every match holds.
namespace kestrune::search::detail::prefilter_layer {

/// A pattern with a literal every match holds, over well-formed UTF-8, unless the UTF-32 copy gains
/// more.
[[nodiscard]] bool takes(const layer_request& request);
[[nodiscard]] std::optional<result_set> search(const layer_request& request);

}  // namespace kestrune::search::detail::prefilter_layer
