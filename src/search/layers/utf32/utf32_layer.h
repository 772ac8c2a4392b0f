// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "layers/layer.h"

// The UTF-32 layer: Boost's iterator over a UTF-32 copy of the text, made once per text.
namespace kestrune::search::detail::utf32_layer {

/// A pattern that repeats `.` (or any, wherever the layer applies), over a text that has a copy.
[[nodiscard]] bool takes(const layer_request& request);
[[nodiscard]] std::optional<result_set> search(const layer_request& request);

}  // namespace kestrune::search::detail::utf32_layer
