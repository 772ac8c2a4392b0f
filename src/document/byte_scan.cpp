// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "byte_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTRUNE_DOCUMENT_SSE2 1
#endif

namespace kestrune::document::detail {
namespace {

std::size_t units_of_byte(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Only the lead byte carries a character's units, so continuation bytes count nothing.
    if (is_continuation(c)) return 0;
    // A lead of 0xF0 or above starts a four-byte sequence, which is two UTF-16 units (a surrogate
    // pair). For example, C3 A9 counts 1 and F0 9F 98 80 counts 2.
    return b >= 0xF0 ? 2 : 1;
}

byte_counts count_scalar(const char* data, std::size_t size) {
    byte_counts counts;
    for (std::size_t i = 0; i < size; ++i) {
        counts.lines += data[i] == '\n';
        counts.units += units_of_byte(data[i]);
    }
    return counts;
}

#ifdef KESTRUNE_DOCUMENT_SSE2
/// Sum of the sixteen byte lanes of `v`.
std::size_t lane_sum(__m128i v) {
    // Summing absolute differences against zero adds each 8-byte half into a 64-bit lane; the low
    // 32 bits of the two lanes hold the two half sums.
    const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

}  // namespace

byte_counts count_bytes(const char* data, std::size_t size) {
    byte_counts counts;
    std::size_t i = 0;
#ifdef KESTRUNE_DOCUMENT_SSE2
    // Per-lane counters in bytes, emptied before they can overflow: a lane gains at most 1 line
    // and 2 units a round.
    const __m128i lf = _mm_set1_epi8('\n');
    // The compare is signed, so continuation bytes 0x80–0xBF read as -128..-65; a byte greater
    // than -65 is ASCII (0..127) or a lead (0xC0 and up, -64..-1), and each such byte adds one
    // unit.
    const __m128i above_continuation = _mm_set1_epi8(-65);     // 0xBF: leads and ASCII lie above
    // A byte above -17 that is also negative lies in 0xF0–0xFF, a four-byte lead, which adds the
    // second unit.
    const __m128i above_three_byte_lead = _mm_set1_epi8(-17);  // 0xEF: four-byte leads lie above
    const __m128i zero = _mm_setzero_si128();
    // 127 rounds with at most 2 units per lane per round give at most 254, which still fits in an
    // unsigned byte lane.
    constexpr std::size_t rounds = 127;
    while (size - i >= 16) {
        __m128i lines = zero;
        __m128i units = zero;
        for (std::size_t r = 0; r < rounds && size - i >= 16; ++r, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            // A matching lane compares to 0xFF, which is -1, so subtracting the mask adds one to
            // that lane.
            lines = _mm_sub_epi8(lines, _mm_cmpeq_epi8(v, lf));
            units = _mm_sub_epi8(units, _mm_cmpgt_epi8(v, above_continuation));
            units = _mm_sub_epi8(units, _mm_and_si128(_mm_cmpgt_epi8(v, above_three_byte_lead),
                                                      _mm_cmplt_epi8(v, zero)));
        }
        counts.lines += lane_sum(lines);
        counts.units += lane_sum(units);
    }
#endif
    // The bytes left over after the whole blocks, or all of them without SSE2, are counted one at
    // a time.
    const byte_counts tail = count_scalar(data + i, size - i);
    counts.lines += tail.lines;
    counts.units += tail.units;
    return counts;
}

std::size_t find_line_break(const char* data, std::size_t size, std::size_t nth) {
    std::size_t i = 0;
#ifdef KESTRUNE_DOCUMENT_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    for (; size - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        const auto here = static_cast<std::size_t>(std::popcount(mask));
        // When the sought break is not in this block, the block's breaks are taken off nth and the
        // scan moves on.
        if (here < nth) {
            nth -= here;
            continue;
        }
        // Each mask &= mask - 1 clears the lowest set bit. For example, with nth 3 and mask
        // 0b10110, two clears leave 0b10000, and countr_zero gives offset 4 in the block.
        for (; nth > 1; --nth) mask &= mask - 1;  // drop the breaks before the one sought
        return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    for (; i < size; ++i)
        if (data[i] == '\n' && --nth == 0) return i;
    // There are fewer than nth breaks.
    return size;
}

std::size_t offset_of_units(const char* data, std::size_t size, std::size_t units) {
    std::size_t seen = 0;
    std::size_t i = 0;
#ifdef KESTRUNE_DOCUMENT_SSE2
    // Whole blocks while the place lies beyond them; the counts add up over any cut.
    const __m128i above_continuation = _mm_set1_epi8(-65);
    const __m128i above_three_byte_lead = _mm_set1_epi8(-17);
    const __m128i zero = _mm_setzero_si128();
    for (; size - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const auto leads =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, above_continuation)));
        const auto four_byte_leads = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(v, above_three_byte_lead), _mm_cmplt_epi8(v, zero))));
        const auto here =
            static_cast<std::size_t>(std::popcount(leads) + std::popcount(four_byte_leads));
        // A block that would carry the count past the target is left to the byte loop. When the
        // count exactly meets the target, the block is taken whole and the scan goes on.
        if (seen + here > units) break;
        seen += here;
    }
#endif
    for (; i < size; ++i) {
        const std::size_t width = units_of_byte(data[i]);
        // Skipping continuation bytes means the result always lands on a lead or ASCII byte.
        if (width == 0) continue;
        // When a character would overshoot the target, its start is returned. For example, with
        // units 1 over F0 9F 98 80 the check 0 + 2 > 1 returns 0, the start of the pair.
        if (seen + width > units) return i;
        seen += width;
    }
    return size;
}

}  // namespace kestrune::document::detail
