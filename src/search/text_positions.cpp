// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_positions.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kestrune::search {

namespace {

// UTF-16 units of the characters in bytes [0, end) of text; malformed bytes count one unit each,
// as a decoder that replaces them with U+FFFD would.
std::size_t count_units(std::string_view text, std::size_t end) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(std::min(end, text.size()));
    std::size_t units = 0;
    for (std::int32_t i = 0; i < length;) {
        if (s[i] < 0x80) {  // ASCII fast path
            ++i;
            ++units;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        units += (c > 0xFFFF) ? 2 : 1;
    }
    return units;
}

}  // namespace

std::size_t utf16_position(std::string_view text, std::size_t byte_offset) {
    return count_units(text, byte_offset);
}

std::size_t utf16_length(std::string_view text) {
    return count_units(text, text.size());
}

bool is_valid_utf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // ASCII eight bytes at a time: most texts are mostly ASCII.
        std::uint64_t word = 0;
        while (n - i >= sizeof word) {
            std::memcpy(&word, s + i, sizeof word);
            if (word & 0x8080808080808080u) break;
            i += sizeof word;
        }
        if (i < n && s[i] < 0x80) {
            ++i;
            continue;
        }
        if (i >= n) break;
        // Three-byte characters (most of Chinese) directly: leads E1 to EF but ED take any two
        // continuation bytes; E0 (overlongs) and ED (surrogates) go the careful way.
        const std::uint8_t lead = s[i];
        if (n - i >= 3 && lead >= 0xE1 && lead != 0xED && lead <= 0xEF &&
            (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        const auto length = static_cast<std::int32_t>(std::min<std::size_t>(n - i, 4));
        std::int32_t k = 0;
        UChar32 c;
        U8_NEXT(s + i, k, length, c);
        if (c < 0) return false;
        i += static_cast<std::size_t>(k);
    }
    return true;
}

}  // namespace kestrune::search
