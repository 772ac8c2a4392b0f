// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "layers/layer.h"

namespace kestrune::search::detail {

/// Every layer, in the order search all tries them: the first that takes a search runs it,
/// the plain one last, which takes every search.
[[nodiscard]] std::span<const layer> layer_table();

/// Every match of the request, through the first layer that takes it and keeps it.
[[nodiscard]] result_set search_through_layers(const layer_request& request);

}  // namespace kestrune::search::detail
