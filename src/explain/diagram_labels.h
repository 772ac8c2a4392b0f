// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// What the diagram writes in its boxes and how it draws them, by kind of node.
#pragma once

#include <syntax/utf8.h>

#include <string>

#include "diagram_layout.h"

namespace kestrune::explain::detail {

using syntax::append_utf8;
/// A character the diagram writes as itself (not space, control or surrogate).
[[nodiscard]] bool printable(char32_t c);
[[nodiscard]] box_style style_of(const syntax::node& n);
/// A leaf's text, e.g. "数字", "行首", "引用 组 1".
[[nodiscard]] std::string label_of(const syntax::tree& t, const syntax::node& n);

}  // namespace kestrune::explain::detail
