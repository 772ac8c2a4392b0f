// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "layers/layer.h"

// The automata layer: automata built from the pattern find each match; Boost fills in its groups.
namespace kestrune::search::detail::dfa_layer {

/// A pattern the automata read exactly, over well-formed UTF-8, unless the UTF-32 copy gains more.
[[nodiscard]] bool takes(const layer_request& request);
[[nodiscard]] std::optional<result_set> search(const layer_request& request);

}  // namespace kestrune::search::detail::dfa_layer
