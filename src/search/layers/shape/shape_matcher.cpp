// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shape_matcher.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kestrune::search::detail {
namespace {

// Bytes looked at between two checks for a stop request and two progress reports.
constexpr std::size_t chunk_bytes = 32 * 1024;

constexpr UChar32 bmp_size = 0x10000;

// Between chunks: says how far the search has got, and whether to stop.
bool keep_going(std::size_t done, const record_store& records, const std::stop_token& stop,
                search_progress* progress) {
    if (progress) {
        progress->matches.store(records.size(), std::memory_order_relaxed);
        progress->bytes_done.store(done, std::memory_order_relaxed);
    }
    return !stop.stop_requested();
}

void add(record_store& records, std::size_t offset, std::size_t length) {
    records.push_back({static_cast<std::int32_t>(offset), static_cast<std::int32_t>(length)});
}

// The first byte at or after `at` and before `end` that is not ASCII, or `end`.
std::int32_t skip_ascii(const std::uint8_t* bytes, std::int32_t at, std::int32_t end) {
#if defined(__SSE2__)
    for (; end - at >= 16; at += 16) {
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at))));
        if (mask) return at + __builtin_ctz(mask);
    }
#endif
    while (at < end && bytes[at] < 0x80) ++at;
    return at;
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

shape_matcher::shape_matcher(shape what, const boost::u32regex& regex)
    : m_shape(std::move(what)), m_regex(&regex) {
    if (m_shape.what == shape::kind::literal) {
        for (const char c : m_shape.bytes) {
            const bool fold = m_shape.ignore_case && is_ascii_letter(c);
            m_fold += static_cast<char>(fold ? 0x20 : 0);
            m_want += static_cast<char>(fold ? (c | 0x20) : c);
        }
        return;
    }
    for (UChar32 c = 0; c < 0x80; ++c) m_ascii[static_cast<std::size_t>(c)] = asks_regex(c);
    m_no_ascii_members = std::find(m_ascii.begin(), m_ascii.end(), true) == m_ascii.end();
    m_bmp = std::make_unique<std::atomic<std::uint64_t>[]>(bmp_size / 32);
}

bool shape_matcher::in_bmp_set(UChar32 c) const {
    std::atomic<std::uint64_t>& word = m_bmp[static_cast<std::size_t>(c) >> 5];
    const int shift = (c & 31) * 2;
    auto known = (word.load(std::memory_order_relaxed) >> shift) & 3;
    if (known == 0) {
        known = asks_regex(c) ? 3 : 1;
        word.fetch_or(known << shift, std::memory_order_relaxed);
    }
    return known == 3;
}

bool shape_matcher::asks_regex(UChar32 c) const {
    // The shape is one code point (or a run of them), so matching one code point alone says
    // whether it belongs to the set.
    return boost::u32regex_match(&c, &c + 1, *m_regex);
}

shape_outcome shape_matcher::find_all(const prepared_text& text, record_store& records,
                                      const std::stop_token& stop, search_progress* progress,
                                      std::size_t max_matches) const {
    if (m_shape.what == shape::kind::literal) {
        // The engine reads the text as UTF-8 and gives up on the first malformed byte; the
        // caller then runs the engine itself, so that the outcome is its own to the byte.
        if (!text.is_utf8()) return shape_outcome::not_utf8;
        return find_literal(text.subject(), records, stop, progress, max_matches);
    }
    return find_members(text.subject(), records, stop, progress, max_matches);
}

namespace {

/// A literal compared byte by byte: byte i of the text matches when (byte | fold[i]) equals
/// want[i].
struct literal_view {
    const char* want;
    const char* fold;
    std::size_t length;

    [[nodiscard]] bool matches_at(const char* at) const {
        for (std::size_t i = 0; i < length; ++i)
            if (static_cast<char>(at[i] | fold[i]) != want[i]) return false;
        return true;
    }
};

// Compares in full the starts from `at` whose bit is set in `mask` (bit i for at + i), in
// order; records the first that matches and returns the end of that match, or else returns
// at + width, where the scan goes on.
std::size_t take_first_match(std::uint32_t mask, std::size_t at, std::size_t width,
                             const char* first, const literal_view& lit, record_store& records) {
    for (; mask; mask &= mask - 1) {
        const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(mask));
        if (lit.matches_at(first + start)) {
            add(records, start, lit.length);
            return start + lit.length;
        }
    }
    return at + width;
}

#if defined(__SSE2__)
// Finds the literal's matches among the starts [at, end), `lanes` starts at a time, as long as
// a whole block of starts fits; returns the first start not looked at. A start must show the
// literal's first byte, and its last byte length - 1 further on; only starts passing both are
// compared in full.
std::size_t scan_sse2(const char* first, std::size_t at, std::size_t end, const literal_view& lit,
                      record_store& records) {
    const __m128i first_want = _mm_set1_epi8(lit.want[0]);
    const __m128i first_fold = _mm_set1_epi8(lit.fold[0]);
    const __m128i last_want = _mm_set1_epi8(lit.want[lit.length - 1]);
    const __m128i last_fold = _mm_set1_epi8(lit.fold[lit.length - 1]);
    while (at + 16 <= end) {
        const auto* p = reinterpret_cast<const __m128i*>(first + at);
        const auto* q = reinterpret_cast<const __m128i*>(first + at + lit.length - 1);
        const __m128i a = _mm_or_si128(_mm_loadu_si128(p), first_fold);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(q), last_fold);
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, first_want), _mm_cmpeq_epi8(b, last_want))));
        at = take_first_match(mask, at, 16, first, lit, records);
    }
    return at;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define KESTRUNE_HAVE_AVX2_SCAN 1
// The same as scan_sse2, 32 starts at a time, for processors with AVX2 (chosen when it runs).
[[gnu::target("avx2")]] std::size_t scan_avx2(const char* first, std::size_t at, std::size_t end,
                                              const literal_view& lit, record_store& records) {
    const __m256i first_want = _mm256_set1_epi8(lit.want[0]);
    const __m256i first_fold = _mm256_set1_epi8(lit.fold[0]);
    const __m256i last_want = _mm256_set1_epi8(lit.want[lit.length - 1]);
    const __m256i last_fold = _mm256_set1_epi8(lit.fold[lit.length - 1]);
    while (at + 32 <= end) {
        const auto* p = reinterpret_cast<const __m256i*>(first + at);
        const auto* q = reinterpret_cast<const __m256i*>(first + at + lit.length - 1);
        const __m256i a = _mm256_or_si256(_mm256_loadu_si256(p), first_fold);
        const __m256i b = _mm256_or_si256(_mm256_loadu_si256(q), last_fold);
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, first_want), _mm256_cmpeq_epi8(b, last_want))));
        at = take_first_match(mask, at, 32, first, lit, records);
    }
    return at;
}

bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

shape_outcome shape_matcher::find_literal(std::string_view text, record_store& records,
                                          const std::stop_token& stop, search_progress* progress,
                                          std::size_t max_matches) const {
    const literal_view lit{m_want.data(), m_fold.data(), m_want.size()};
    if (text.size() < lit.length) return shape_outcome::done;
    const char* const first = text.data();
    // Starts beyond this leave no room for the literal.
    const std::size_t starts_end = text.size() - lit.length + 1;

    std::size_t at = 0;
    while (at < starts_end) {
        const std::size_t chunk_end = std::min(starts_end, at + chunk_bytes);
#if defined(KESTRUNE_HAVE_AVX2_SCAN)
        if (has_avx2()) at = scan_avx2(first, at, chunk_end, lit, records);
#endif
#if defined(__SSE2__)
        at = scan_sse2(first, at, chunk_end, lit, records);
#endif
        while (at < chunk_end) {
            if (lit.matches_at(first + at)) {
                add(records, at, lit.length);
                at += lit.length;
            } else {
                ++at;
            }
        }
        // The scans take a chunk at a time: the matches beyond those asked for are dropped.
        if (max_matches && records.size() >= max_matches) {
            records.keep_first(max_matches);
            return shape_outcome::done;
        }
        if (!keep_going(at, records, stop, progress)) return shape_outcome::stopped;
    }
    return shape_outcome::done;
}

shape_outcome shape_matcher::find_members(std::string_view text, record_store& records,
                                          const std::stop_token& stop, search_progress* progress,
                                          std::size_t max_matches) const {
    // Code points beyond the BMP are asked of the regex as they come; a small cache keeps the
    // answers for a text full of emoji.
    struct cached {
        UChar32 c = -1;
        bool member = false;
    };
    std::array<cached, 64> beyond_bmp{};
    const auto member = [&](UChar32 c) {
        if (c < bmp_size) return in_bmp_set(c);
        cached& slot = beyond_bmp[static_cast<std::size_t>(c) & 63];
        if (slot.c != c) slot = {c, asks_regex(c)};
        return slot.member;
    };

    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    const bool run = m_shape.what == shape::kind::char_run;
    std::int32_t at = 0;
    std::int32_t run_start = -1;
    while (at < size) {
        const std::int32_t chunk_end =
            static_cast<std::int32_t>(std::min<std::size_t>(text.size(), at + chunk_bytes));
        while (at < chunk_end) {
            const std::int32_t start = at;
            UChar32 c = bytes[at];
            bool in;
            if (c < 0x80 && m_no_ascii_members && run_start < 0) {
                at = skip_ascii(bytes, at, chunk_end);
                continue;
            }
            if (c < 0x80) {
                ++at;
                in = m_ascii[static_cast<std::size_t>(c)];
            } else {
                U8_NEXT(bytes, at, size, c);
                if (c < 0) return shape_outcome::not_utf8;
                in = member(c);
            }
            if (!run) {
                if (in)
                    add(records, static_cast<std::size_t>(start),
                        static_cast<std::size_t>(at - start));
            } else if (in) {
                if (run_start < 0) run_start = start;
            } else if (run_start >= 0) {
                add(records, static_cast<std::size_t>(run_start),
                    static_cast<std::size_t>(start - run_start));
                run_start = -1;
            }
            if (max_matches && records.size() == max_matches) return shape_outcome::done;
        }
        if (!keep_going(static_cast<std::size_t>(at), records, stop, progress))
            return shape_outcome::stopped;
    }
    if (run_start >= 0)
        add(records, static_cast<std::size_t>(run_start),
            static_cast<std::size_t>(size - run_start));
    return shape_outcome::done;
}

}  // namespace kestrune::search::detail
