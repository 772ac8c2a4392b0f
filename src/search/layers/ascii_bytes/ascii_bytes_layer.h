// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "layers/layer.h"

// The byte layer: Boost's byte regex in the "C" locale, for an all-ASCII text.
namespace kestrune::search::detail::ascii_bytes_layer {

/// A pattern that means the same over bytes as over code points, over an all-ASCII text.
[[nodiscard]] bool takes(const layer_request& request);
[[nodiscard]] std::optional<result_set> search(const layer_request& request);

}  // namespace kestrune::search::detail::ascii_bytes_layer
