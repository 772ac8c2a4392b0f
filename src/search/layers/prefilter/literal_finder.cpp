// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "literal_finder.h"

#include <syntax/utf8.h>
#include <text/utf8_steps.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "checked_text_iterator.h"
#include "code_point_set.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::search::detail {

using text::decode_utf8;
using text::utf8_length;

namespace {

// Bytes looked through between two calls on the step guard.
constexpr std::size_t chunk_bytes = 64 * 1024;

// Steps by the length the lead byte announces, so the text has to be well-formed UTF-8 for every
// step to land on a lead byte.
std::u32string code_points(const std::string& text) {
    std::u32string out;
    for (const char* at = text.data(); at < text.data() + text.size(); at += utf8_length(*at))
        out.push_back(static_cast<char32_t>(decode_utf8(at)));
    return out;
}

// Encodes `c` and keeps only its lead byte; the Kelvin sign U+212A, encoded E2 84 AA, gives 0xE2.
char first_byte_of(char32_t c) {
    std::string bytes;
    syntax::append_utf8(bytes, c);
    return bytes[0];
}

// More prefixes than this from one folded text are not worth comparing at once.
constexpr std::size_t max_folded_prefixes = 64;

// The first bytes (up to the scan's length) of every text that folds to `folded`, with ASCII
// capitals made small as the scan reads the text; empty when there are too many.
std::vector<std::string> folded_prefixes(const std::u32string& folded) {
    // `done` holds prefixes already cut to the scan's length; `open` holds the shorter ones, which
    // each code point extends by every one of its case variants.
    std::vector<std::string> done;
    std::vector<std::string> open{std::string()};
    for (const char32_t c : folded) {
        std::vector<std::string> longer;
        for (const std::string& prefix : open) {
            // Every open prefix branches once per variant, so two code points with three variants
            // each give nine prefixes; variants differing only in ASCII case end up as equal
            // strings after lowering, and both are kept.
            for (const char32_t variant : case_closure(c)) {
                std::string bytes = prefix;
                syntax::append_utf8(bytes, variant);
                // Only bytes in 'A'..'Z' change; a byte of a multi-byte sequence is never in that
                // range, whether char is signed or not.
                for (char& byte : bytes)
                    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte + ('a' - 'A'));
                // A prefix that reaches the scan's length is cut there and finished; only shorter
                // ones go on to the next code point.
                if (bytes.size() < prefix_scan::max_length) {
                    longer.push_back(std::move(bytes));
                } else {
                    bytes.resize(prefix_scan::max_length);
                    done.push_back(std::move(bytes));
                }
            }
        }
        open = std::move(longer);
        // Checked after each code point, so the growth stops early; the empty result makes
        // prefix_scan_of give no scan at all.
        if (done.size() + open.size() > max_folded_prefixes) return {};
        // When every variant has reached the scan's length, later code points add nothing.
        if (open.empty()) break;
    }
    // Texts that end before the scan's length are kept whole.
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

}  // namespace

literal_finder::literal_finder(const syntax::literal_choice& choice)
    : m_texts(choice.texts), m_case_folded(choice.case_folded) {
    // Counts distinct first bytes; m_only_first_byte ends as the last new one seen, which is the
    // only one when the count is 1.
    const auto add_first = [this](char byte) {
        bool& seen = m_first_bytes[static_cast<std::uint8_t>(byte)];
        if (!seen) ++m_first_byte_count, m_only_first_byte = byte;
        seen = true;
    };
    for (const std::string& text : m_texts) {
        // Empty texts give no first byte; when every text is empty the count stays 0 and find and
        // find_last give nullptr at once.
        if (text.empty()) continue;
        if (!m_case_folded) {
            add_first(text.front());
            continue;
        }
        // For a folded text, every code point in the case closure of its first one may start an
        // occurrence, so each adds its lead byte.
        m_folded.push_back(code_points(text));
        for (const char32_t c : case_closure(m_folded.back().front())) add_first(first_byte_of(c));
    }
    int scanned = 0;
    // The count does not change in the loop, so this fills m_scanned only when there are at most
    // max_scanned_bytes (8) first bytes; with more, next_first_byte uses only the table.
    for (unsigned byte = 0; byte < 256 && m_first_byte_count <= max_scanned_bytes; ++byte)
        if (m_first_bytes[byte]) m_scanned[scanned++] = static_cast<char>(byte);
    // One first byte is found fastest by memchr.
    if (m_first_byte_count > 1) m_prefix_scan = prefix_scan_of(m_texts, m_folded, m_case_folded);
}

std::optional<prefix_scan> literal_finder::prefix_scan_of(const std::vector<std::string>& texts,
                                                          const std::vector<std::u32string>& folded,
                                                          bool case_folded) {
    std::vector<std::string> prefixes;
    if (case_folded) {
        for (const std::u32string& text : folded) {
            std::vector<std::string> more = folded_prefixes(text);
            // One folded text with too many prefixes drops the scan for the whole choice, and find
            // falls back to next_first_byte.
            if (more.empty()) return std::nullopt;
            prefixes.insert(prefixes.end(), more.begin(), more.end());
        }
    } else {
        for (const std::string& text : texts)
            if (!text.empty()) prefixes.push_back(text.substr(0, prefix_scan::max_length));
    }
    return prefix_scan::of(std::move(prefixes), case_folded);
}

const char* literal_finder::next_first_byte(const char* at, const char* end) const {
#if defined(__SSE2__)
    // Each 16-byte block is compared with every wanted byte and the results ORed; the lowest set
    // bit of the mask is the first hit, so a mask of 0b100 gives at + 2.
    if (m_first_byte_count <= max_scanned_bytes) {
        __m128i wanted[max_scanned_bytes];
        for (int i = 0; i < m_first_byte_count; ++i) wanted[i] = _mm_set1_epi8(m_scanned[i]);
        // A tail shorter than 16 bytes, or more than eight first bytes, goes to the byte loop
        // below.
        for (; end - at >= 16; at += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            __m128i hits = _mm_cmpeq_epi8(v, wanted[0]);
            for (int i = 1; i < m_first_byte_count; ++i)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, wanted[i]));
            if (const int mask = _mm_movemask_epi8(hits))
                return at + std::countr_zero(static_cast<unsigned>(mask));
        }
    }
#endif
    while (at < end && !m_first_bytes[static_cast<std::uint8_t>(*at)]) ++at;
    return at;
}

bool literal_finder::occurs_at(const char* at, const char* last) const {
    const auto left = static_cast<std::size_t>(last - at);
    if (!m_case_folded) {
        return std::any_of(m_texts.begin(), m_texts.end(), [&](const std::string& text) {
            // The size check keeps memcmp inside [at, last).
            return text.size() <= left && std::memcmp(at, text.data(), text.size()) == 0;
        });
    }
    return std::any_of(m_folded.begin(), m_folded.end(), [&](const std::u32string& folded) {
        const char* p = at;
        for (const char32_t want : folded) {
            // Stops at `last` before reading, so a text running off the end is no occurrence.
            if (p >= last) return false;
            const auto byte = static_cast<unsigned char>(*p);
            // An ASCII character folds to itself, or an upper-case letter to its lower case.
            const char32_t got =
                byte < 0x80
                    ? (byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte)
                    : static_cast<char32_t>(u_foldCase(decode_utf8(p), U_FOLD_CASE_DEFAULT));
            if (got != want) return false;
            p += utf8_length(*p);
        }
        // Rejects an occurrence whose last code point's bytes run past `last`.
        return p <= last;
    });
}

const char* literal_finder::find(const char* at, const char* last) const {
    if (m_first_byte_count == 0) return nullptr;
    while (at < last) {
        // Works in chunks of 64 KiB so that step_guard is called once per chunk.
        const char* const chunk_end = at + std::min<std::size_t>(chunk_bytes, last - at);
        while (at < chunk_end) {
            // One first byte uses memchr, several use the prefix scan when one was built, and
            // otherwise next_first_byte; reaching the chunk's end means no candidate in this
            // chunk.
            if (m_first_byte_count == 1) {
                at = static_cast<const char*>(
                    std::memchr(at, m_only_first_byte, static_cast<std::size_t>(chunk_end - at)));
                if (!at) break;
            } else if (m_prefix_scan) {
                if ((at = m_prefix_scan->next(at, chunk_end, last)) == chunk_end) break;
            } else if ((at = next_first_byte(at, chunk_end)) == chunk_end) {
                break;
            }
            // Checked against `last`, not the chunk's end, so an occurrence that crosses into the
            // next chunk is still found.
            if (occurs_at(at, last)) return at;
            // Only one byte on, since occurrences of the texts may overlap.
            ++at;
        }
        at = chunk_end;
        step_guard::step_if_watched(at);
    }
    return nullptr;
}

const char* literal_finder::find_last(const char* first, const char* last) const {
    if (m_first_byte_count == 0) return nullptr;
    const char* at = last;
    while (at > first) {
        const char* const chunk_start = at - std::min<std::size_t>(chunk_bytes, at - first);
        while (at > chunk_start) {
            if (m_first_byte_count == 1) {
                // memrchr gives the last such byte below `at`; when the candidate fails, `at`
                // stays on it, so the next call looks strictly lower.
                const void* found = memrchr(chunk_start, m_only_first_byte,
                                            static_cast<std::size_t>(at - chunk_start));
                if (!found) break;
                at = static_cast<const char*>(found);
            } else if (!m_first_bytes[static_cast<std::uint8_t>(*--at)]) {
                continue;
            }
            // An occurrence counts when it lies wholly before `last`, even when it starts near the
            // chunk's top.
            if (occurs_at(at, last)) return at;
        }
        at = chunk_start;
        step_guard::step_if_watched(at);
    }
    return nullptr;
}

// Each choice's last occurrence bounds where a match may start: with the last "ab" at 40 and the
// last "cd" at 25 it gives 25, as a match starting later holds no "cd"; any choice that never
// occurs gives nullptr.
const char* latest_match_start(const std::vector<literal_finder>& finders, const char* first,
                               const char* last) {
    const char* latest = last;
    for (const literal_finder& finder : finders) {
        const char* const found = finder.find_last(first, last);
        if (!found) return nullptr;
        latest = std::min(latest, found);
    }
    return latest;
}

}  // namespace kestrune::search::detail
