// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrune::search {

/// The UTF-16 position (what a Qt text box counts) of byte `byte_offset` of the UTF-8 `text`.
/// Offsets past the end give the length of the whole text in UTF-16 units.
[[nodiscard]] std::size_t utf16_position(std::string_view text, std::size_t byte_offset);

/// Number of UTF-16 units in the UTF-8 bytes `text`.
[[nodiscard]] std::size_t utf16_length(std::string_view text);

/// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

}  // namespace kestrune::search
