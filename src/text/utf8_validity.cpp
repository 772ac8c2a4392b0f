// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8_validity.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "text_positions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KESTRUNE_TEXT_AVX2 1
#endif

namespace kestrune::text {
namespace detail {

bool is_valid_utf8_portable(std::string_view bytes) {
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

bool is_valid_utf8_sse2(std::string_view bytes) {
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
bool is_valid_utf8_sse2(std::string_view bytes) {
    return is_valid_utf8_portable(bytes);
}
#endif

#if defined(KESTRUNE_TEXT_AVX2)
bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

namespace {

// Keiser and Lemire's check ("Validating UTF-8 in less than one instruction per byte"): the high
// and low half of each byte's predecessor and the high half of the byte itself each look up a
// set of faults the pair may show; a fault is there when all three lookups hold it. Whether a
// byte must continue a sequence two or three places back is checked beside it.
constexpr std::uint8_t too_short = 1 << 0;       // a lead byte without its continuation
constexpr std::uint8_t too_long = 1 << 1;        // a continuation after ASCII
constexpr std::uint8_t overlong_3 = 1 << 2;      // E0 80..9F
constexpr std::uint8_t too_large = 1 << 3;       // F4 90..BF and leads past F4
constexpr std::uint8_t surrogate = 1 << 4;       // ED A0..BF
constexpr std::uint8_t overlong_2 = 1 << 5;      // C0 and C1
constexpr std::uint8_t too_large_1000 = 1 << 6;  // leads past F4 before 80..8F
constexpr std::uint8_t overlong_4 = 1 << 6;      // F0 80..8F
constexpr std::uint8_t two_continuations = 1 << 7;
constexpr std::uint8_t carried = too_short | too_long | two_continuations;

using nibble_table = std::array<std::uint8_t, 16>;

// Faults by the high half of the byte before.
constexpr nibble_table first_high = {
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,
    too_long,  // ASCII
    two_continuations,
    two_continuations,
    two_continuations,
    two_continuations,                                    // 80..BF
    too_short | overlong_2,                               // C0..CF
    too_short,                                            // D0..DF
    too_short | overlong_3 | surrogate,                   // E0..EF
    too_short | too_large | too_large_1000 | overlong_4,  // F0..FF
};
// Faults by the low half of the byte before.
constexpr nibble_table first_low = {
    carried | overlong_3 | overlong_2 | overlong_4,  // _0
    carried | overlong_2,                            // _1
    carried,
    carried,
    carried | too_large,                   // _4
    carried | too_large | too_large_1000,  // _5
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000 | surrogate,  // _D
    carried | too_large | too_large_1000,
    carried | too_large | too_large_1000,
};
// Faults by the high half of the byte itself.
constexpr nibble_table second_high = {
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,                                                                             // ASCII
    too_long | overlong_2 | two_continuations | overlong_3 | too_large_1000 | overlong_4,  // 80..8F
    too_long | overlong_2 | two_continuations | overlong_3 | too_large,                    // 90..9F
    too_long | overlong_2 | two_continuations | surrogate | too_large,                     // A0..AF
    too_long | overlong_2 | two_continuations | surrogate | too_large,                     // B0..BF
    too_short,
    too_short,
    too_short,
    too_short,  // C0..FF
};

[[gnu::target("avx2")]] inline __m256i in_both_lanes(const nibble_table& table) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

class utf8_blocks_avx2 {
public:
    [[gnu::target("avx2")]] utf8_blocks_avx2()
        : m_previous(_mm256_setzero_si256()),
          m_error(_mm256_setzero_si256()),
          m_first_high(in_both_lanes(first_high)),
          m_first_low(in_both_lanes(first_low)),
          m_second_high(in_both_lanes(second_high)) {}

    [[gnu::target("avx2")]] void add(__m256i block) {
        if (_mm256_movemask_epi8(_mm256_or_si256(block, m_previous)) == 0) {
            m_previous = block;
            return;  // ASCII after ASCII
        }
        // The bytes one, two and three places back, reaching into the previous block.
        const __m256i straddle = _mm256_permute2x128_si256(m_previous, block, 0x21);
        const __m256i back1 = _mm256_alignr_epi8(block, straddle, 15);
        const __m256i back2 = _mm256_alignr_epi8(block, straddle, 14);
        const __m256i back3 = _mm256_alignr_epi8(block, straddle, 13);
        const __m256i low_nibble = _mm256_set1_epi8(0x0F);
        const __m256i faults = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(m_first_high,
                                    _mm256_and_si256(_mm256_srli_epi16(back1, 4), low_nibble)),
                _mm256_shuffle_epi8(m_first_low, _mm256_and_si256(back1, low_nibble))),
            _mm256_shuffle_epi8(m_second_high,
                                _mm256_and_si256(_mm256_srli_epi16(block, 4), low_nibble)));
        // The high bit set where a lead two places back (E0 and up) or three places back (F0
        // and up) asks for a continuation: it cancels the "two continuations" fault there.
        const __m256i wanted = _mm256_and_si256(
            _mm256_or_si256(
                _mm256_subs_epu8(back2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80))),
                _mm256_subs_epu8(back3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)))),
            _mm256_set1_epi8(static_cast<char>(0x80)));
        m_error = _mm256_or_si256(m_error, _mm256_xor_si256(wanted, faults));
        m_previous = block;
    }
    /// Whether all bytes added were well-formed UTF-8; a sequence cut at the end is not.
    [[gnu::target("avx2")]] bool valid() {
        add(_mm256_setzero_si256());
        return _mm256_testz_si256(m_error, m_error) != 0;
    }

private:
    __m256i m_previous;
    __m256i m_error;
    __m256i m_first_high;
    __m256i m_first_low;
    __m256i m_second_high;
};

}  // namespace

[[gnu::target("avx2")]] bool is_valid_utf8_avx2(std::string_view bytes) {
    utf8_blocks_avx2 blocks;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    for (; end - at >= 32; at += 32)
        blocks.add(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    if (at < end) {
        char tail[32] = {};
        std::memcpy(tail, at, static_cast<std::size_t>(end - at));
        blocks.add(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tail)));
    }
    return blocks.valid();
}
#else
bool has_avx2() {
    return false;
}
bool is_valid_utf8_avx2(std::string_view bytes) {
    return is_valid_utf8_sse2(bytes);
}
#endif

}  // namespace detail

bool is_valid_utf8(std::string_view bytes) {
    return detail::has_avx2() ? detail::is_valid_utf8_avx2(bytes)
                              : detail::is_valid_utf8_sse2(bytes);
}

}  // namespace kestrune::text
