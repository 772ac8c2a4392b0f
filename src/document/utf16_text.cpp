// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf16_text.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "piece_tree.h"
#include "text_document.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTRUNE_DOCUMENT_SSE2 1
#endif

namespace kestrune::document {
namespace {

constexpr std::size_t block = 16;  ///< units looked at together while they are ASCII
/// Most bytes one step of the writer adds: a block, or a block's characters (at most three
/// bytes a unit) and the pair that may cross its end.
constexpr std::size_t most_per_step = 3 * block + 4;

bool is_high_surrogate(char16_t u) {
    return u >= 0xD800 && u < 0xDC00;
}
bool is_low_surrogate(char16_t u) {
    return u >= 0xDC00 && u < 0xE000;
}

#ifdef KESTRUNE_DOCUMENT_SSE2
/// True when the sixteen units at `in` are ASCII and none is a CR; `a` and `b` get them.
bool plain_ascii_block(const char16_t* in, __m128i& a, __m128i& b) {
    a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m128i above_ascii = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(-128));  // 0xFF80
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i crs = _mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(b, cr));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(above_ascii, _mm_setzero_si128())) == 0xFFFF &&
           _mm_movemask_epi8(crs) == 0;
}
#endif

/// One character at in[i] (i < n): its UTF-8 bytes written at `out` when `Write`, how many
/// units it takes (`taken`), its bytes (returned) and its UTF-16 units in the result.
template <bool Write>
std::size_t character(const char16_t* in, std::size_t n, std::size_t i, char* out,
                      std::size_t& taken, std::size_t& units) {
    const char16_t u = in[i];
    taken = 1;
    units = 1;
    if (u < 0x80) {
        if (u == '\r') {
            if (i + 1 < n && in[i + 1] == '\n') taken = 2;
            if constexpr (Write) out[0] = '\n';
            return 1;
        }
        if constexpr (Write) out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        if constexpr (Write) {
            out[0] = static_cast<char>(0xC0 | (u >> 6));
            out[1] = static_cast<char>(0x80 | (u & 0x3F));
        }
        return 2;
    }
    if (is_high_surrogate(u) && i + 1 < n && is_low_surrogate(in[i + 1])) {
        taken = 2;
        units = 2;
        if constexpr (Write) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                               (static_cast<char32_t>(in[i + 1]) - 0xDC00);
            out[0] = static_cast<char>(0xF0 | (c >> 18));
            out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[3] = static_cast<char>(0x80 | (c & 0x3F));
        }
        return 4;
    }
    const char32_t c = is_high_surrogate(u) || is_low_surrogate(u) ? 0xFFFD : u;
    if constexpr (Write) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return 3;
}

/// Bytes of the result.
std::size_t measure(std::u16string_view text) {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < n) {
#ifdef KESTRUNE_DOCUMENT_SSE2
        __m128i a;
        __m128i b;
        if (n - i >= block && plain_ascii_block(in + i, a, b)) {
            bytes += block;
            i += block;
            continue;
        }
#endif
        // A block that is not plain ASCII is taken a character at a time.
        for (const std::size_t end = std::min(n, i + block); i < end;) {
            std::size_t taken = 0;
            std::size_t units = 0;
            bytes += character<false>(in, n, i, nullptr, taken, units);
            i += taken;
        }
    }
    return bytes;
}

/// Writes the result (`measure` bytes) at `out` and calls `piece(offset, size, lines, units)`
/// for each stretch of at most detail::largest_piece bytes, each ending between characters.
template <typename Piece>
void write(std::u16string_view text, char* out, Piece piece) {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t o = 0;
    std::size_t start = 0;  // of the piece being filled
    std::size_t lines = 0;
    std::size_t units = 0;
#ifdef KESTRUNE_DOCUMENT_SSE2
    // Line feeds of ASCII blocks, counted per byte lane and added up before a lane can overflow.
    __m128i lane_lines = _mm_setzero_si128();
    unsigned lane_blocks = 0;
    const auto add_lane_lines = [&] {
        const __m128i sums = _mm_sad_epu8(lane_lines, _mm_setzero_si128());
        lines += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        lane_lines = _mm_setzero_si128();
        lane_blocks = 0;
    };
#else
    const auto add_lane_lines = [] {};
#endif
    while (i < n) {
        if (o - start > detail::largest_piece - most_per_step) {
            add_lane_lines();
            piece(start, o - start, lines, units);
            start = o;
            lines = units = 0;
        }
#ifdef KESTRUNE_DOCUMENT_SSE2
        __m128i a;
        __m128i b;
        if (n - i >= block && plain_ascii_block(in + i, a, b)) {
            const __m128i bytes = _mm_packus_epi16(a, b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), bytes);
            lane_lines = _mm_sub_epi8(lane_lines, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
            if (++lane_blocks == 255) add_lane_lines();
            units += block;
            i += block;
            o += block;
            continue;
        }
#endif
        for (const std::size_t end = std::min(n, i + block); i < end;) {
            std::size_t taken = 0;
            std::size_t character_units = 0;
            const std::size_t written = character<true>(in, n, i, out + o, taken, character_units);
            lines += out[o] == '\n';
            units += character_units;
            o += written;
            i += taken;
        }
    }
    add_lane_lines();
    if (o > start) piece(start, o - start, lines, units);
}

/// A string of `size` bytes to write into. For a large one the system is asked for huge pages
/// before the bytes are first touched: filling 100 MB of fresh 4 KB pages costs some 25,000
/// page faults, which on a virtual machine take longer than the conversion itself.
std::shared_ptr<std::string> fresh_buffer(std::size_t size) {
    auto buffer = std::make_shared<std::string>();
    buffer->reserve(size);
#ifdef __linux__
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    if (size >= 4 * huge) {
        const auto at = reinterpret_cast<std::uintptr_t>(buffer->data());
        const std::uintptr_t begin = (at + huge - 1) & ~(huge - 1);
        const std::uintptr_t end = (at + size) & ~(huge - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    buffer->resize(size);
    return buffer;
}

}  // namespace

std::string utf8_from_utf16(std::u16string_view text) {
    std::string out(measure(text), '\0');
    write(text, out.data(), [](std::size_t, std::size_t, std::size_t, std::size_t) {});
    return out;
}

text_snapshot text_snapshot::from_utf16(std::u16string_view text) {
    // A large text is done in two halves at once, the second on a thread of its own: measured,
    // then written into one buffer. The halves meet between characters and not inside a CR LF,
    // so each converts as it would in the whole.
    constexpr std::size_t parallel_units = std::size_t{1} << 20;
    std::size_t middle = text.size();
    if (text.size() >= parallel_units) {
        middle = text.size() / 2;
        while (middle < text.size() &&
               (text[middle - 1] == u'\r' || is_high_surrogate(text[middle - 1])))
            ++middle;
    }
    const std::u16string_view first = text.substr(0, middle);
    const std::u16string_view second = text.substr(middle);
    std::size_t second_bytes = 0;
    std::size_t first_bytes = 0;
    {
        std::jthread other;
        if (!second.empty()) other = std::jthread([&] { second_bytes = measure(second); });
        first_bytes = measure(first);
    }
    const std::shared_ptr<std::string> buffer = fresh_buffer(first_bytes + second_bytes);
    const std::shared_ptr<const std::string> owner = buffer;
    const auto convert = [&owner, &buffer](std::u16string_view part, std::size_t at,
                                           std::vector<detail::piece>& pieces) {
        write(part, buffer->data() + at,
              [&](std::size_t offset, std::size_t size, std::size_t lines, std::size_t units) {
                  pieces.push_back(
                      {owner, owner->data() + at + offset, size, lines, units, owner.get()});
              });
    };
    std::vector<detail::piece> pieces;
    pieces.reserve(buffer->size() / (detail::largest_piece - most_per_step) + 2);
    std::vector<detail::piece> second_pieces;
    {
        std::jthread other;
        if (!second.empty())
            other = std::jthread([&] { convert(second, first_bytes, second_pieces); });
        convert(first, 0, pieces);
    }
    pieces.insert(pieces.end(), second_pieces.begin(), second_pieces.end());
    text_snapshot s;
    if (!pieces.empty()) s.m_tree = detail::build(pieces);
    return s;
}

}  // namespace kestrune::document
