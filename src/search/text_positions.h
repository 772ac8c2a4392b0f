// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <text/text_positions.h>

// The text helpers under the engine's own names, for the engine and its callers: results carry
// byte offsets, and what shows them converts through these.
namespace kestrune::search {
using text::is_valid_utf8;
using text::line_column;
using text::line_walker;
using text::text_index;
using text::utf16_length;
using text::utf16_position;
}  // namespace kestrune::search
