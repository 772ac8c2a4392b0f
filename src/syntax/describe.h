// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "tree.h"

namespace kestrune::syntax {

/// The kind's short name for listings, e.g. "capture", "quantifier".
[[nodiscard]] std::string_view kind_name(node_kind kind);

/// A short Chinese description of a node, e.g. "捕获组 1", "一个或多个，贪婪",
/// "任一数字（Unicode）".
[[nodiscard]] std::string describe(const tree& t, const node& n);

/// The tree one node a line, depth first: depth, kind, character span and description, e.g.
/// "1 capture [0,4) 捕获组 1".
[[nodiscard]] std::string print_tree(const tree& t);

}  // namespace kestrune::syntax
