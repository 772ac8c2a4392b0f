// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unicode/umachine.h>

#include <cstddef>
#include <cstdint>

// Steps through UTF-8 that is known to be well formed (checked once per text): nothing here
// checks a byte again, which is what makes these cheap enough for the matcher's every step.
namespace kestrune::text {

/// Whether `byte` continues a character rather than starting one.
[[gnu::always_inline]] inline bool is_utf8_continuation(char byte) {
    return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

/// Bytes of the character whose first byte is `lead`.
[[gnu::always_inline]] inline std::size_t utf8_length(char lead) {
    const auto b = static_cast<std::uint8_t>(lead);
    return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

/// The code point of the character starting at `at`.
[[gnu::always_inline]] inline UChar32 decode_utf8(const char* at) {
    const auto lead = static_cast<std::uint8_t>(at[0]);
    if (lead < 0x80) [[likely]]
        return lead;
    const auto next = [at](int i) { return static_cast<UChar32>(at[i] & 0x3F); };
    if (lead < 0xE0) return (static_cast<UChar32>(lead & 0x1F) << 6) | next(1);
    if (lead < 0xF0) return (static_cast<UChar32>(lead & 0x0F) << 12) | (next(1) << 6) | next(2);
    return (static_cast<UChar32>(lead & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
}

}  // namespace kestrune::text
