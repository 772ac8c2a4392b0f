// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_scan.h"

#include <text/text_positions.h>

#include <algorithm>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTRUNE_FILES_SSE2 1
#endif

namespace kestrune::files::detail {
namespace {

/// Checked for UTF-8 right after it is searched, while it is in the cache.
constexpr std::size_t stretch = 64 * 1024;

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

#ifdef KESTRUNE_FILES_SSE2
__m128i load(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
unsigned mask_of(__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}
#endif

}  // namespace

std::size_t find_stop_byte(std::string_view bytes) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
#ifdef KESTRUNE_FILES_SSE2
    const __m128i nul = _mm_setzero_si128();
    const __m128i sub = _mm_set1_epi8(0x1A);
    for (; size - i >= 64; i += 64) {
        __m128i any = nul;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = load(data + i + 16 * k);
            any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, sub)));
        }
        if (mask_of(any) != 0) break;  // it is in these 64 bytes: found below
    }
    for (; size - i >= 16; i += 16) {
        const __m128i v = load(data + i);
        const unsigned hits = mask_of(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, sub)));
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
#endif
    for (; i < size; ++i)
        if (data[i] == '\0' || data[i] == '\x1A') return i;
    return std::string_view::npos;
}

void text_scanner::add(std::string_view bytes, bool at_end) {
    if (m_result.stop != std::string_view::npos) return;
    // Up to the last character start among the last four bytes: well-formed UTF-8 is
    // well-formed in parts cut at character starts, and no cut makes ill-formed bytes well-formed.
    std::size_t limit = bytes.size();
    if (!at_end) {
        while (limit > m_scanned && bytes.size() - limit < 4 && is_continuation(bytes[limit - 1]))
            --limit;
        if (limit > m_scanned) --limit;  // the lead byte before the continuations, or the last
    }
    std::size_t start = m_scanned;
    while (start < limit) {
        std::size_t end = std::min(start + stretch, limit);
        // Cut before a character that runs past the stretch.
        std::size_t boundary = end;
        while (boundary < limit && boundary > start && end - boundary < 3 &&
               is_continuation(bytes[boundary]))
            --boundary;
        if (boundary > start) end = boundary;
        std::string_view part = bytes.substr(start, end - start);
        const std::size_t stop = find_stop_byte(part);
        if (stop != std::string_view::npos) {
            m_result.stop = start + stop;
            part = part.substr(0, stop);
        }
        if (m_result.valid_utf8 && !text::is_valid_utf8(part)) m_result.valid_utf8 = false;
        if (m_result.stop != std::string_view::npos) break;
        start = end;
    }
    m_scanned = limit;
}

stop_and_validity scan_text(std::string_view bytes) {
    text_scanner scanner;
    scanner.add(bytes, true);
    return scanner.result();
}

std::size_t count_line_breaks(std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t breaks = 0;
    std::size_t i = 0;
#ifdef KESTRUNE_FILES_SSE2
    // LF and CR each count, but a CR right before an LF does not: the pair is one break.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; size - i >= 17; i += 16) {
        const __m128i v = load(data + i);
        const __m128i next = load(data + i + 1);
        const unsigned lfs = mask_of(_mm_cmpeq_epi8(v, lf));
        const unsigned lone_crs =
            mask_of(_mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, cr)));
        breaks += static_cast<std::size_t>(std::popcount(lfs) + std::popcount(lone_crs));
    }
#endif
    for (; i < size; ++i)
        breaks += text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'));
    return breaks;
}

std::size_t find_break_candidate(std::string_view text, std::size_t from) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
#ifdef KESTRUNE_FILES_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i e2 = _mm_set1_epi8(static_cast<char>(0xE2));
    const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
    for (; i < size && size - i >= 16; i += 16) {
        const __m128i v = load(data + i);
        const unsigned hits = mask_of(_mm_or_si128(
            _mm_cmpeq_epi8(v, cr), _mm_or_si128(_mm_cmpeq_epi8(v, e2), _mm_cmpeq_epi8(v, ef))));
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
#endif
    for (; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\xE2' || data[i] == '\xEF') return i;
    return size;
}

}  // namespace kestrune::files::detail
