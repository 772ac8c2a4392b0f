// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_positions.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "utf8_steps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::text {

namespace {

// UTF-16 units of the characters in bytes [0, end) of text; malformed bytes count one unit each,
// as a decoder that replaces them with U+FFFD would.
std::size_t count_units(std::string_view text, std::size_t end) {
    // Converts UTF-8 byte offsets of a text into UTF-16 positions and into lines and columns, and
    // UTF-16 positions back to bytes. The free functions count from the start of the text on every
    // call. text_index first records a checkpoint about every 4096 bytes, at a character start,
    // holding the byte offset, UTF-16 units and line count there. A query then binary-searches the
    // last checkpoint at or before its target and counts only from there. line_walker instead
    // keeps its own place and moves only forward.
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
        // U8_NEXT moves i over the whole sequence and gives a negative c for malformed bytes,
        // which then count as one unit.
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

}  // namespace kestrune::text

namespace kestrune::text {

namespace {

constexpr std::size_t checkpoint_step = 4096;

// UTF-16 units of the lead byte `byte`; continuation bytes count none. A four-byte character
// (lead 0xF0..0xF4) is a surrogate pair. Malformed bytes count as the decoder in count_units
// would for well-formed text; the texts here are well-formed.
std::size_t units_of_lead(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    // "é" (C3 A9) counts 1 + 0, and a four-byte character counts 2 + 0 + 0 + 0.
    if ((b & 0xC0) == 0x80) return 0;
    return b >= 0xF0 ? 2 : 1;
}

// Adds the UTF-16 units and line breaks of bytes [from, to) of `s` to `units` and `lines`,
// sixteen bytes at a time where it can.
void count_units_and_lines(const char* s, std::size_t from, std::size_t to, std::size_t& units,
                           std::size_t& lines) {
    std::size_t i = from;
#if defined(__SSE2__)
    // As signed bytes, continuation bytes (0x80..0xBF) are below -64 and the leads of four-byte
    // characters (0xF0..0xFF) are -16..-1.
    const __m128i below_lead = _mm_set1_epi8(-64);
    const __m128i before_four = _mm_set1_epi8(-17);
    const __m128i zero = _mm_setzero_si128();
    const __m128i line_feed = _mm_set1_epi8('\n');
    for (; i + 16 <= to; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const auto mask = [](__m128i bits) {
            return static_cast<std::size_t>(
                __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(bits))));
        };
        // ASCII bytes are positive as signed bytes, so only continuations fall below -64.
        const std::size_t continuations = mask(_mm_cmplt_epi8(block, below_lead));
        const std::size_t four_byte_leads =
            mask(_mm_and_si128(_mm_cmpgt_epi8(block, before_four), _mm_cmplt_epi8(block, zero)));
        // Each non-continuation byte is one unit and each four-byte lead one more. For example, 12
        // ASCII bytes plus one four-byte character give 3 continuations and 1 lead: 16 - 3 + 1 =
        // 14.
        units += 16 - continuations + four_byte_leads;
        lines += mask(_mm_cmpeq_epi8(block, line_feed));
    }
#endif
    // The tail, or every byte without SSE2, is counted per byte the same way. A character split
    // across a block edge is still counted once, by its lead.
    for (; i < to; ++i) {
        units += units_of_lead(s[i]);
        lines += s[i] == '\n' ? 1 : 0;
    }
}

}  // namespace

line_column line_walker::advance_to(std::size_t byte_offset) {
    const std::size_t end = std::min(byte_offset, m_text.size());
    const char* s = m_text.data();
    // Counts from where the last call stopped. A newline starts column 1 of the next line, and
    // each character start adds a column, so advancing over "a\né" ends at column 2.
    for (std::size_t i = m_byte; i < end; ++i) {
        if (s[i] == '\n') {
            ++m_at.line;
            m_at.column = 1;
        } else if (!is_utf8_continuation(s[i])) {
            ++m_at.column;
        }
    }
    // An offset behind the current place moves nothing and returns the current place.
    m_byte = std::max(m_byte, end);
    return m_at;
}

text_index::text_index(std::string_view text) : m_text(text) {
    m_points.reserve(text.size() / checkpoint_step + 1);
    checkpoint at{0, 0, 1};
    m_points.push_back(at);
    const char* s = text.data();
    // The strict "<" means a text whose size is at most 4096 bytes keeps only the starting
    // checkpoint.
    while (at.byte + checkpoint_step < text.size()) {
        std::size_t next = at.byte + checkpoint_step;
        while (next > at.byte && is_utf8_continuation(s[next])) --next;
        count_units_and_lines(s, at.byte, next, at.unit, at.line);
        at.byte = next;
        m_points.push_back(at);
    }
}

const text_index::checkpoint& text_index::before_byte(std::size_t byte_offset) const {
    const auto after = std::upper_bound(
        m_points.begin(), m_points.end(), byte_offset,
        [](std::size_t offset, const checkpoint& point) { return offset < point.byte; });
    // upper_bound finds the first checkpoint past the offset; the one before it is the last at or
    // before it.
    return *(after - 1);
}

std::size_t text_index::utf16_position(std::size_t byte_offset) const {
    if (m_points.empty()) return 0;
    const checkpoint& from = before_byte(byte_offset);
    // Only the bytes after the checkpoint are decoded.
    return from.unit + count_units(m_text.substr(from.byte), byte_offset - from.byte);
}

std::size_t text_index::byte_offset(std::size_t position) const {
    if (m_points.empty()) return 0;
    const auto after = std::upper_bound(
        m_points.begin(), m_points.end(), position,
        [](std::size_t unit, const checkpoint& point) { return unit < point.unit; });
    std::size_t byte = (after - 1)->byte;
    std::size_t unit = (after - 1)->unit;
    const char* s = m_text.data();
    while (byte < m_text.size()) {
        if (!is_utf8_continuation(s[byte])) {
            const std::size_t units = units_of_lead(s[byte]);
            // A position inside a surrogate pair maps to that character's start. In "a😀b",
            // position 2 gives byte 1 and position 3 gives byte 5; positions past the end give the
            // text size.
            if (unit + units > position) break;
            unit += units;
        }
        ++byte;
    }
    return byte;
}

line_column text_index::line_column_of(std::size_t byte_offset) const {
    if (m_points.empty()) return {};
    byte_offset = std::min(byte_offset, m_text.size());
    const checkpoint& from = before_byte(byte_offset);
    const std::string_view part = m_text.substr(from.byte, byte_offset - from.byte);
    line_column at{from.line + static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n')),
                   1};
    // Searching from byte_offset - 1 finds the newline that ends the previous line rather than one
    // at the offset itself. At offset 0 there is no earlier line, which the check below handles.
    const std::size_t line_start = m_text.rfind('\n', byte_offset == 0 ? 0 : byte_offset - 1);
    const std::size_t first =
        (line_start == std::string_view::npos || byte_offset == 0) ? 0 : line_start + 1;
    // Columns are 1-based counts of character starts from the line start: in "ab\ncd", offset 4
    // gives column 2.
    for (std::size_t i = first; i < byte_offset; ++i)
        at.column += is_utf8_continuation(m_text[i]) ? 0 : 1;
    return at;
}

void text_index::utf16_positions(std::span<const std::size_t> offsets,
                                 std::span<std::size_t> positions) const {
    if (offsets.empty() || m_points.empty()) return;
    // One forward walk from the checkpoint before the first offset serves every offset. The walk
    // never goes back, so a smaller offset after a larger one gets the larger one's position.
    const checkpoint& from = before_byte(offsets.front());
    std::size_t byte = from.byte;
    std::size_t unit = from.unit;
    const char* s = m_text.data();
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        // Offsets past the end map to the text's full UTF-16 length.
        const std::size_t target = std::min(offsets[k], m_text.size());
        for (; byte < target; ++byte) unit += units_of_lead(s[byte]);
        positions[k] = unit;
    }
}

}  // namespace kestrune::text
