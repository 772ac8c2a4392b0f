// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_positions.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "utf8_steps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::text {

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

#if defined(__SSE2__)
namespace {

// Sixteen bytes at a time, each checked against the three before it: a byte must be a
// continuation byte exactly when a lead byte one, two or three places back asks for it, no
// byte is C0, C1 or above F4, and the byte after E0, ED, F0 and F4 stays in the range that
// rules out overlongs, surrogates and values past U+10FFFF. Errors are gathered, not branched on.
class utf8_blocks {
public:
    void add(__m128i block) {
        if (_mm_movemask_epi8(_mm_or_si128(block, m_previous)) == 0) {
            m_previous = block;
            return;  // ASCII after ASCII
        }
        const __m128i back1 = behind(block, 1);
        const __m128i back2 = behind(block, 2);
        const __m128i back3 = behind(block, 3);
        const __m128i continuation = _mm_andnot_si128(at_least(block, 0xC0), at_least(block, 0x80));
        const __m128i wanted = _mm_or_si128(
            at_least(back1, 0xC0), _mm_or_si128(at_least(back2, 0xE0), at_least(back3, 0xF0)));
        __m128i error = _mm_xor_si128(continuation, wanted);
        error = _mm_or_si128(error, _mm_andnot_si128(at_least(block, 0xC2), at_least(block, 0xC0)));
        error = _mm_or_si128(error, at_least(block, 0xF5));
        error = _mm_or_si128(error, _mm_andnot_si128(at_least(block, 0xA0), equal(back1, 0xE0)));
        error = _mm_or_si128(error, _mm_and_si128(at_least(block, 0xA0), equal(back1, 0xED)));
        error = _mm_or_si128(error, _mm_andnot_si128(at_least(block, 0x90), equal(back1, 0xF0)));
        error = _mm_or_si128(error, _mm_and_si128(at_least(block, 0x90), equal(back1, 0xF4)));
        m_error = _mm_or_si128(m_error, error);
        m_previous = block;
    }
    /// Whether all bytes added were well-formed UTF-8; a sequence cut at the end is not.
    bool valid() {
        add(_mm_setzero_si128());
        return _mm_movemask_epi8(m_error) == 0;
    }

private:
    // The bytes `n` places before each byte of `block`, reaching into the previous block.
    template <int n>
    __m128i behind_by(__m128i block) const {
        return _mm_or_si128(_mm_slli_si128(block, n), _mm_srli_si128(m_previous, 16 - n));
    }
    __m128i behind(__m128i block, int n) const {
        return n == 1 ? behind_by<1>(block) : n == 2 ? behind_by<2>(block) : behind_by<3>(block);
    }
    static __m128i at_least(__m128i v, int threshold) {
        const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
        return _mm_cmpeq_epi8(_mm_max_epu8(v, t), v);
    }
    static __m128i equal(__m128i v, int value) {
        return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value)));
    }

    __m128i m_previous = _mm_setzero_si128();
    __m128i m_error = _mm_setzero_si128();
};

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    utf8_blocks blocks;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    for (; end - at >= 16; at += 16)
        blocks.add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    if (at < end) {
        char tail[16] = {};
        std::memcpy(tail, at, static_cast<std::size_t>(end - at));
        blocks.add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
    }
    return blocks.valid();
}
#else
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

#endif

}  // namespace kestrune::text

namespace kestrune::text {

namespace {

constexpr std::size_t checkpoint_step = 4096;

// UTF-16 units of the lead byte `byte`; continuation bytes count none. A four-byte character
// (lead 0xF0..0xF4) is a surrogate pair. Malformed bytes count as the decoder in count_units
// would for well-formed text; the texts here are well-formed.
std::size_t units_of_lead(char byte) {
    const auto b = static_cast<unsigned char>(byte);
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
        const std::size_t continuations = mask(_mm_cmplt_epi8(block, below_lead));
        const std::size_t four_byte_leads =
            mask(_mm_and_si128(_mm_cmpgt_epi8(block, before_four), _mm_cmplt_epi8(block, zero)));
        units += 16 - continuations + four_byte_leads;
        lines += mask(_mm_cmpeq_epi8(block, line_feed));
    }
#endif
    for (; i < to; ++i) {
        units += units_of_lead(s[i]);
        lines += s[i] == '\n' ? 1 : 0;
    }
}

}  // namespace

line_column line_walker::advance_to(std::size_t byte_offset) {
    const std::size_t end = std::min(byte_offset, m_text.size());
    const char* s = m_text.data();
    for (std::size_t i = m_byte; i < end; ++i) {
        if (s[i] == '\n') {
            ++m_at.line;
            m_at.column = 1;
        } else if (!is_utf8_continuation(s[i])) {
            ++m_at.column;
        }
    }
    m_byte = std::max(m_byte, end);
    return m_at;
}

text_index::text_index(std::string_view text) : m_text(text) {
    m_points.reserve(text.size() / checkpoint_step + 1);
    checkpoint at{0, 0, 1};
    m_points.push_back(at);
    const char* s = text.data();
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
    return *(after - 1);
}

std::size_t text_index::utf16_position(std::size_t byte_offset) const {
    if (m_points.empty()) return 0;
    const checkpoint& from = before_byte(byte_offset);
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
    const std::size_t line_start = m_text.rfind('\n', byte_offset == 0 ? 0 : byte_offset - 1);
    const std::size_t first =
        (line_start == std::string_view::npos || byte_offset == 0) ? 0 : line_start + 1;
    for (std::size_t i = first; i < byte_offset; ++i)
        at.column += is_utf8_continuation(m_text[i]) ? 0 : 1;
    return at;
}

void text_index::utf16_positions(std::span<const std::size_t> offsets,
                                 std::span<std::size_t> positions) const {
    if (offsets.empty() || m_points.empty()) return;
    const checkpoint& from = before_byte(offsets.front());
    std::size_t byte = from.byte;
    std::size_t unit = from.unit;
    const char* s = m_text.data();
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const std::size_t target = std::min(offsets[k], m_text.size());
        for (; byte < target; ++byte) unit += units_of_lead(s[byte]);
        positions[k] = unit;
    }
}

}  // namespace kestrune::text
