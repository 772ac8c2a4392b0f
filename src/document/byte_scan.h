// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counting passes over UTF-8 bytes, sixteen bytes at a time where the processor allows: line
// breaks (LF) and UTF-16 units (one per character, two for a character past U+FFFF, which is
// what a four-byte sequence holds). Both counts add up over any cut of the bytes, so pieces
// can be counted apart and summed.

#include <cstddef>

namespace kestrune::document::detail {

struct byte_counts {
    std::size_t lines = 0;  ///< LF bytes
    std::size_t units = 0;  ///< UTF-16 units
};

/// Both counts over [data, data + size) in one pass.
[[nodiscard]] byte_counts count_bytes(const char* data, std::size_t size);
/// The offset of the `nth` LF (from 1) in [data, data + size), or `size` when there are fewer.
[[nodiscard]] std::size_t find_line_break(const char* data, std::size_t size, std::size_t nth);
/// The offset of the character boundary with `units` UTF-16 units before it in
/// [data, data + size), clamped to `size`; inside a surrogate pair it is the pair's start.
[[nodiscard]] std::size_t offset_of_units(const char* data, std::size_t size, std::size_t units);

/// True for a UTF-8 continuation byte (10xxxxxx).
[[nodiscard]] inline bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace kestrune::document::detail
