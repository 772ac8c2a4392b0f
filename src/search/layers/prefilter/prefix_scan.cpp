// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefix_scan.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Set only on x86-64 under GCC or Clang, where the target attribute and __builtin_cpu_supports
// used below exist.
#define KESTRUNE_SCAN_AVX2 1
#endif

namespace kestrune::search::detail {

namespace {

// Folds only 'A'..'Z'; every other byte, including each byte of a multi-byte code point, is
// returned unchanged.
char fold(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

}  // namespace

// An empty or over-long prefix refuses the whole set. The max_prefixes limit is checked only after
// redundant prefixes are dropped.
std::optional<prefix_scan> prefix_scan::of(std::vector<std::string> prefixes, bool fold_ascii) {
    for (std::string& prefix : prefixes)
        if (prefix.empty() || prefix.size() > max_length) return std::nullopt;
    // Shortest first, so that a prefix holding a shorter one is seen to be left out.
    std::sort(prefixes.begin(), prefixes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // For example, {"abc", "b", "ab", "a"} sorts to "a", "b", "ab", "abc", and only "a" and "b"
    // are kept. Any place where "ab" or "abc" starts is already a place where "a" starts.
    std::vector<std::string> kept;
    for (const std::string& prefix : prefixes) {
        const bool held = std::any_of(kept.begin(), kept.end(), [&](const std::string& shorter) {
            return prefix.starts_with(shorter);
        });
        if (!held) kept.push_back(prefix);
    }
    if (kept.size() > max_prefixes) return std::nullopt;
    prefix_scan scan;
    scan.m_fold_ascii = fold_ascii;
    // Longest first, with the stable sort keeping the byte order within one length, so that
    // entries of equal length sit together. The block scans take the first m_count[2] entries as
    // three-byte prefixes, the next m_count[1] as two-byte ones, and the rest as one-byte ones.
    std::stable_sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
    for (const std::string& prefix : kept) {
        const int i = scan.m_total++;
        std::copy(prefix.begin(), prefix.end(), scan.m_bytes[i].begin());
        // Each m_splat[k][i] holds byte k of prefix i repeated across the whole array, so that one
        // compare tests that byte at every place in a block.
        for (std::size_t k = 0; k < prefix.size(); ++k) scan.m_splat[k][i].fill(prefix[k]);
        scan.m_length[i] = static_cast<std::uint8_t>(prefix.size());
        ++scan.m_count[prefix.size() - 1];
    }
    return scan;
}

// SSE2 is known at compile time. AVX2 also needs the running CPU, which is asked once through the
// static local.
bool prefix_scan::has_way(way how) {
    switch (how) {
        case way::portable:
            return true;
#if defined(__SSE2__)
        case way::sse2:
            return true;
#endif
#if defined(KESTRUNE_SCAN_AVX2)
        case way::avx2: {
            static const bool has = __builtin_cpu_supports("avx2");
            return has;
        }
#endif
        default:
            return false;
    }
}

const char* prefix_scan::next(const char* at, const char* end, const char* last) const {
    // Chosen on the first call and kept, preferring AVX2, then SSE2, then the portable scan.
    static const way best = has_way(way::avx2)   ? way::avx2
                            : has_way(way::sse2) ? way::sse2
                                                 : way::portable;
    return next(at, end, last, best);
}

// Calls next_avx2 even when has_way(way::avx2) is false; only the three-argument next checks it.
const char* prefix_scan::next(const char* at, const char* end, const char* last, way how) const {
    switch (how) {
        case way::avx2:
            return next_avx2(at, end, last);
        case way::sse2:
            return next_sse2(at, end, last);
        case way::portable:
            break;
    }
    return next_portable(at, end, last);
}

// A prefix is tried only where at least its length remains before `last`. Only the text's bytes
// are folded; each prefix's stored bytes are compared as they are.
bool prefix_scan::stands_at(const char* at, const char* last) const {
    for (int i = 0; i < m_total; ++i) {
        const int length = m_length[i];
        if (last - at < length) continue;
        int k = 0;
        while (k < length && (m_fold_ascii ? fold(at[k]) : at[k]) == m_bytes[i][k]) ++k;
        if (k == length) return true;
    }
    return false;
}

// Returns `end` when no place before it starts a prefix. A prefix starting before `end` may run on
// up to `last`.
const char* prefix_scan::next_portable(const char* at, const char* end, const char* last) const {
    while (at < end && !stands_at(at, last)) ++at;
    return at;
}

// Each block of places is read three times, one byte further on each time, so that the second
// and third bytes of a prefix line up with its first; a block is only read where all three
// readings lie before `last`, and the places after `end` are masked off.

#if defined(__SSE2__)
namespace {

// ASCII capitals to small letters: 'A'..'Z' are the bytes that adding 0x3f takes to the
// (signed) range below -102.
inline __m128i folded_sse2(__m128i v) {
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(0x3f));
    // For example, 'A' (0x41) + 0x3f = 0x80 = -128 and 'Z' (0x5a) + 0x3f = 0x99 = -103, while '['
    // gives -102, which is not below. Because the addition is a bijection, only capitals land
    // below -102.
    const __m128i capital = _mm_cmplt_epi8(shifted, _mm_set1_epi8(-102));
    return _mm_or_si128(v, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
}

}  // namespace

const char* prefix_scan::next_sse2(const char* at, const char* end, const char* last) const {
    constexpr std::ptrdiff_t width = 16;
    const auto want = [this](int k, int i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_splat[k][i].data()));
    };
    const int threes = m_count[2];
    const int twos = threes + m_count[1];
    // The third reading ends at at + 18, so at least 18 bytes must remain. With 17 or fewer, the
    // portable scan finishes the job.
    while (at < end && last - at >= width + 2) {
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
        if (m_fold_ascii) v0 = folded_sse2(v0), v1 = folded_sse2(v1), v2 = folded_sse2(v2);
        __m128i hits = _mm_setzero_si128();
        int i = 0;
        // A three-byte prefix hits lane j only when bytes j, j+1 and j+2 all equal its bytes.
        for (; i < threes; ++i)
            hits = _mm_or_si128(hits, _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v0, want(0, i)),
                                                                  _mm_cmpeq_epi8(v1, want(1, i))),
                                                    _mm_cmpeq_epi8(v2, want(2, i))));
        for (; i < twos; ++i)
            hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(v0, want(0, i)),
                                                    _mm_cmpeq_epi8(v1, want(1, i))));
        for (; i < m_total; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v0, want(0, i)));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        // Lanes at or past `end` are dropped. For example, with end - at = 5 the mask keeps bits
        // 0..4.
        if (end - at < width) mask &= (1u << (end - at)) - 1;
        // The lowest set bit is the leftmost place where some prefix starts.
        if (mask) return at + std::countr_zero(mask);
        // Moves a whole block on, or only up to `end` when less than a block remains.
        at += std::min(width, end - at);
    }
    return next_portable(at, end, last);
}
#else
const char* prefix_scan::next_sse2(const char* at, const char* end, const char* last) const {
    return next_portable(at, end, last);
}
#endif

#if defined(KESTRUNE_SCAN_AVX2)
namespace {

[[gnu::target("avx2")]] inline __m256i folded_avx2(__m256i v) {
    const __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(0x3f));
    // AVX2 has no signed less-than for bytes, so -102 > shifted states the same test as the SSE2
    // version.
    const __m256i capital = _mm256_cmpgt_epi8(_mm256_set1_epi8(-102), shifted);
    return _mm256_or_si256(v, _mm256_and_si256(capital, _mm256_set1_epi8(0x20)));
}

// Reads all 32 bytes of the array, where the SSE2 scan reads only the first 16.
[[gnu::target("avx2")]] inline __m256i splat_avx2(const std::array<char, 32>& bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data()));
}

}  // namespace

// The target attribute lets this function use AVX2 while the rest of the file is built without it.
// The one-argument next calls it only when has_way(way::avx2) holds.
[[gnu::target("avx2")]] const char* prefix_scan::next_avx2(const char* at, const char* end,
                                                           const char* last) const {
    constexpr std::ptrdiff_t width = 32;
    const int threes = m_count[2];
    const int twos = threes + m_count[1];
    while (at < end && last - at >= width + 2) {
        __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
        if (m_fold_ascii) v0 = folded_avx2(v0), v1 = folded_avx2(v1), v2 = folded_avx2(v2);
        __m256i hits = _mm256_setzero_si256();
        int i = 0;
        for (; i < threes; ++i)
            hits = _mm256_or_si256(
                hits,
                _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(v0, splat_avx2(m_splat[0][i])),
                                                  _mm256_cmpeq_epi8(v1, splat_avx2(m_splat[1][i]))),
                                 _mm256_cmpeq_epi8(v2, splat_avx2(m_splat[2][i]))));
        for (; i < twos; ++i)
            hits = _mm256_or_si256(
                hits, _mm256_and_si256(_mm256_cmpeq_epi8(v0, splat_avx2(m_splat[0][i])),
                                       _mm256_cmpeq_epi8(v1, splat_avx2(m_splat[1][i]))));
        for (; i < m_total; ++i)
            hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(v0, splat_avx2(m_splat[0][i])));
        auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
        // Here end - at is at most 31, so the shift stays within the 32-bit mask.
        if (end - at < width) mask &= (std::uint32_t{1} << (end - at)) - 1;
        if (mask) return at + std::countr_zero(mask);
        at += std::min(width, end - at);
    }
    return next_portable(at, end, last);
}
#else
// Without AVX2 support in the build, the AVX2 way is the portable scan.
const char* prefix_scan::next_avx2(const char* at, const char* end, const char* last) const {
    return next_portable(at, end, last);
}
#endif

}  // namespace kestrune::search::detail
