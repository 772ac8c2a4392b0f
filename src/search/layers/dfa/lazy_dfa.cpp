// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lazy_dfa.h"

#include <text/utf8_steps.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "checked_text_iterator.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::search::detail {

using text::is_utf8_continuation;

namespace {

// The transition tables of one automaton stay within this many bytes.
constexpr std::size_t table_bytes = std::size_t{4} << 20;
// Bytes of text read between two calls on the step guard.
constexpr std::ptrdiff_t chunk_bytes = 64 * 1024;
// It gives up after this many times emptying its cache, when it has read fewer bytes of text
// than `bytes_per_state` for each state it built.
constexpr std::size_t clears_before_giving_up = 3;
// make_room() throws once the cache has been emptied more than three times and fewer than 16 bytes
// were read for each state built, counted for each emptying. For example, at the fifth emptying
// with 10000 states built, reading fewer than 5 × 10000 × 16 = 800000 bytes gives up.
constexpr std::size_t bytes_per_state = 16;

// Thrown by make_room() from any depth of state building, and caught by both searches, which then
// return gave_up.
struct thrashed {};

}  // namespace

// A row holds one transition per class plus one for the edge class. With 100 classes a row takes
// 101 × 4 = 404 bytes, and 4 MiB holds 10381 rows, clamped to 10000. A program with many classes
// still gets at least 64 rows.
lazy_dfa::lazy_dfa(const dfa_program& program, bool reverse, bool multi_line,
                   const dfa_candidates* candidates)
    : m_program(program),
      m_code(reverse ? program.reverse() : program.forward()),
      m_reverse(reverse),
      m_multi_line(multi_line),
      m_candidates(candidates),
      m_stride(program.class_count() + 1),
      m_max_states(
          std::clamp<std::size_t>(table_bytes / (m_stride * sizeof(std::int32_t)), 64, 10000)),
      m_seen(m_code.code.size(), 0) {
    // clear() counts itself as an emptying, so the count is reset: only emptyings made while
    // searching count toward giving up.
    clear();
    m_clears = 0;
}

// States are named by the offset of their row in m_table (id × stride). State 0 is the dead state:
// its key is empty and its row is all zeros, so each of its transitions leads back to itself with
// no match bit. In m_starts, 0 marks a start not yet built, since a start state is never dead.
void lazy_dfa::clear() {
    m_table.clear();
    m_keys.clear();
    m_ids.clear();
    std::fill(std::begin(m_starts), std::end(m_starts), 0);
    // State 0: no thread left.
    m_keys.emplace_back();
    m_table.assign(m_stride, 0);
    for (skip_bytes& bytes : m_skips) bytes.ready = false;
    m_skip_state = no_state;
    ++m_clears;
}

// The start state for a masked info stays the same until the cache is emptied, so its skip bytes
// are worked out once. A byte stops the skip when some character starting with it leaves `s` or
// sets the match bit; s << 1 is a loop with no match. Continuation bytes start no character, so a
// skip never lands inside a character.
bool lazy_dfa::prepare_skip(std::uint32_t s, std::uint8_t info) {
    skip_bytes& bytes = m_skips[info & m_program.info_used()];
    m_skip_state = no_state;
    if (!bytes.ready) {
        bytes.ready = true;
        bytes.ranges = -1;
        // Bytes that start a character the state does not simply loop on.
        const std::size_t clears = m_clears;
        bool stops[256] = {};
        for (unsigned byte = 0; byte < 256; ++byte) {
            for (const std::uint16_t c : m_program.lead_classes(static_cast<std::uint8_t>(byte))) {
                std::uint32_t from = s;
                const std::int32_t t = step(from, c);
                if (m_clears != clears) return false;  // the cache was emptied: `s` is gone
                if (t != static_cast<std::int32_t>(s << 1)) {
                    stops[byte] = true;
                    break;
                }
            }
        }
        // Runs of stop bytes become ranges. For example, stops at 'a' to 'c' and at 'x' give
        // [0x61, 0x63] and [0x78, 0x78]. A range starts only at a stop byte whose previous byte is
        // not a stop.
        int ranges = 0;
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (!stops[byte] || (byte > 0 && stops[byte - 1])) continue;
            if (ranges == max_skip_ranges) return true;  // too many to pay
            unsigned high = byte;
            while (high + 1 < 256 && stops[high + 1]) ++high;
            bytes.low[ranges] = static_cast<std::uint8_t>(byte);
            bytes.high[ranges] = static_cast<std::uint8_t>(high);
            ++ranges;
        }
        bytes.ranges = ranges;
    }
    // With too many ranges, `ranges` stays -1 and m_skip_state stays no_state, so every character
    // is read. With no stop byte at all the state loops on everything, and skip() goes to the
    // chunk's end.
    if (bytes.ranges < 0) return true;
    m_skip = &bytes;
    m_skip_state = s;
    return true;
}

// Returns the first byte in [p, end) that falls inside one of the ranges, or else `end`. A range
// of one byte is left to memchr.
const char* lazy_dfa::skip(const char* p, const char* end) const {
    if (m_skip->ranges == 1 && m_skip->low[0] == m_skip->high[0]) {
        const void* found = std::memchr(p, m_skip->low[0], static_cast<std::size_t>(end - p));
        return found ? static_cast<const char*>(found) : end;
    }
#if defined(__SSE2__)
    __m128i low[max_skip_ranges];
    __m128i width[max_skip_ranges];
    // A range's width is high − low. For [0x61, 0x63] the width is 2. Byte 0x62 gives d = 1, and
    // min(1, 2) = 1 = d, a hit. Byte 0x60 wraps to d = 0xFF, and min(0xFF, 2) ≠ 0xFF, so it is not
    // a hit.
    for (int r = 0; r < m_skip->ranges; ++r) {
        low[r] = _mm_set1_epi8(static_cast<char>(m_skip->low[r]));
        width[r] = _mm_set1_epi8(static_cast<char>(m_skip->high[r] - m_skip->low[r]));
    }
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        for (int r = 0; r < m_skip->ranges; ++r) {
            // In the range when the byte less its low end is at most the range's width.
            const __m128i d = _mm_sub_epi8(v, low[r]);
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(d, width[r]), d));
        }
        // Each lane's top bit becomes one bit of the mask, so the lowest set bit is the first hit
        // in text order.
        if (const int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    // Handles the bytes left after the last full 16, or every byte without SSE2.
    for (; p < end; ++p) {
        const auto byte = static_cast<std::uint8_t>(*p);
        for (int r = 0; r < m_skip->ranges; ++r)
            if (byte >= m_skip->low[r] && byte <= m_skip->high[r]) return p;
    }
    return end;
}

// A key is the masked info of the character the state was entered on, followed by its threads'
// instruction numbers in order. The same threads in another order make another state, because in
// the forward automaton order is priority. A new key gets the next id and a row of unknown
// transitions. The caller multiplies the id by the stride.
std::uint32_t lazy_dfa::intern(const std::vector<std::uint32_t>& threads, std::uint8_t info) {
    if (threads.empty()) return dead;
    std::string key(1 + threads.size() * sizeof(std::uint32_t), '\0');
    key[0] = static_cast<char>(info);
    std::memcpy(key.data() + 1, threads.data(), threads.size() * sizeof(std::uint32_t));
    const auto [it, added] = m_ids.emplace(key, static_cast<std::uint32_t>(m_keys.size()));
    if (added) {
        m_keys.push_back(std::move(key));
        m_table.resize(m_table.size() + m_stride, unknown);
    }
    return it->second;
}

// Start states are cached per masked info. Making room first may empty the cache, and with it
// every start built before.
std::uint32_t lazy_dfa::start_state(std::uint8_t info) {
    info &= m_program.info_used();
    if (!m_starts[info]) {
        if (m_keys.size() + 1 >= m_max_states) make_room(nullptr);
        m_starts[info] = intern({m_code.start}, info) * static_cast<std::uint32_t>(m_stride);
    }
    return m_starts[info];
}

// `keep`, when given, is the state being read from. Its key is copied before the cache is emptied
// and interned again as the first state after the dead one, and `*keep` becomes its new offset.
void lazy_dfa::make_room(std::uint32_t* keep) {
    const std::size_t built = m_keys.size();
    if (m_clears > clears_before_giving_up &&
        m_bytes_scanned < (m_clears + 1) * built * bytes_per_state)
        throw thrashed{};
    std::string kept = keep ? m_keys[*keep / m_stride] : std::string();
    clear();
    if (keep) {
        std::vector<std::uint32_t> threads((kept.size() - 1) / sizeof(std::uint32_t));
        std::memcpy(threads.data(), kept.data() + 1, threads.size() * sizeof(std::uint32_t));
        *keep = intern(threads, static_cast<std::uint8_t>(kept[0])) *
                static_cast<std::uint32_t>(m_stride);
    }
}

// Assertions are decided at the place between the state's character and `c`. In the forward
// automaton the state's character is on the left; in the reverse one, which reads backwards, it is
// on the right.
std::int32_t lazy_dfa::build(std::uint32_t from, std::uint16_t c) {
    // Making room may empty the cache and move `from`, so its key is read only afterwards.
    if (m_keys.size() + 1 >= m_max_states) make_room(&from);
    const std::string& key = m_keys[from / m_stride];
    const auto here = static_cast<std::uint8_t>(key[0]);
    const std::uint8_t other = m_program.info(c);
    const std::uint8_t left = m_reverse ? other : here;
    const std::uint8_t right = m_reverse ? here : other;

    // Marks carry a stamp instead of being cleared. When the stamp wraps to 0, every mark is
    // cleared once.
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    // Threads are pushed last first, so the highest-priority thread is popped first.
    const std::size_t count = (key.size() - 1) / sizeof(std::uint32_t);
    m_stack.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&m_stack[count - 1 - i], key.data() + 1 + i * sizeof(std::uint32_t),
                    sizeof(std::uint32_t));
    // The threads' closure in priority order: depth first, the preferred way first.
    m_consumers.clear();
    bool matched = false;
    while (!m_stack.empty()) {
        const std::uint32_t pc = m_stack.back();
        m_stack.pop_back();
        // An instruction reached again keeps the place of the higher-priority way that reached it
        // first.
        if (m_seen[pc] == m_stamp) continue;
        m_seen[pc] = m_stamp;
        const dfa_instruction& i = m_code.code[pc];
        switch (i.kind) {
            case dfa_instruction::op::consume:
                m_consumers.push_back(pc);
                break;
            case dfa_instruction::op::split:
                // `alt` is pushed first, so `next`, the preferred way, is followed first.
                m_stack.push_back(i.alt);
                m_stack.push_back(i.next);
                break;
            case dfa_instruction::op::assert:
                if (assertion_holds(i.assertion, left, right, m_multi_line))
                    m_stack.push_back(i.next);
                break;
            case dfa_instruction::op::save:  // only in the groups automaton
            case dfa_instruction::op::backref:
                m_stack.push_back(i.next);
                break;
            // Consumers found before the match stay, since they come first in priority. The
            // reverse automaton drops no thread, so it can go on back to the leftmost start.
            case dfa_instruction::op::match:
                matched = true;
                // Leftmost first: the threads after a match lose to it.
                if (!m_reverse) m_stack.clear();
                break;
        }
    }
    m_next.clear();
    // The edge class consumes nothing, so the next state is dead. Only the match bit tells whether
    // a match ends at the text's end.
    if (c != m_program.edge_class()) {
        // A fresh stamp lets a thread that several consumers lead to be kept only once, at its
        // first place.
        ++m_stamp;
        for (const std::uint32_t pc : m_consumers) {
            const dfa_instruction& i = m_code.code[pc];
            if (!m_program.takes(i.set, c) || m_seen[i.next] == m_stamp) continue;
            m_seen[i.next] = m_stamp;
            m_next.push_back(i.next);
        }
        // Back from an end every thread runs on; their order does not matter.
        if (m_reverse) std::sort(m_next.begin(), m_next.end());
    }
    // The next state keeps only the info bits of `c` that the assertions use, so characters
    // differing in no used bit share states.
    const auto to =
        static_cast<std::uint32_t>(intern(m_next, other & m_program.info_used()) * m_stride);
    // The state's offset is shifted left, with the match bit below it. The bit means a match at
    // the place before `c` is read.
    const std::int32_t t = static_cast<std::int32_t>(to << 1) | (matched ? 1 : 0);
    m_table[from + c] = t;
    return t;
}

// The end of the leftmost match is the last place where the match bit was seen before no thread
// was left. It gives nullptr when there is no match and gave_up on thrashing. m_stopped records
// where reading stopped.
const char* lazy_dfa::end_of_leftmost(const char* first, const char* at, const char* last) {
    try {
        std::uint8_t info = m_program.info_before(first, at);
        std::uint32_t s = start_state(info);
        if (m_candidates) {
            // With candidates, jumps are taken from the start state. Otherwise its skip bytes are
            // prepared, and if that emptied the cache, the start state is built again.
            m_skip_state = s;
        } else if (!prepare_skip(s, info)) {
            s = start_state(info);
        }
        // Kept in registers: building a state may move the table or empty the cache (which
        // turns the skip off), so both are read again after it.
        const dfa_program& program = m_program;
        const std::int32_t* table = m_table.data();
        std::uint32_t skip_state = m_skip_state;
        const char* end = nullptr;
        const char* p = at;
        while (p < last) {
            const char* const chunk_end = last - p > chunk_bytes ? p + chunk_bytes : last;
            const char* const chunk_start = p;
            while (p < chunk_end) {
                // In the start state, on to the next place where a match may start, or to the
                // next character that may leave it.
                if (s == skip_state) [[unlikely]] {
                    if (!m_candidates) {
                        // Skipped bytes loop on the start state with no match bit, so neither `s`
                        // nor `end` changes. With no stop byte left in the chunk, the next chunk
                        // is read.
                        if ((p = skip(p, chunk_end)) == chunk_end) break;
                    } else if (const char* const next = m_candidates->next(p, last); next != p) {
                        if (!next) {  // no thread is left to end a match
                            m_bytes_scanned += static_cast<std::size_t>(p - chunk_start);
                            m_stopped = p;
                            return end;
                        }
                        // After a jump, the start state depends on the character before the new
                        // place. Building it may empty the cache, so the table is read again, and
                        // reading goes on in a fresh chunk.
                        p = next;
                        info = m_program.info_before(first, p);
                        s = start_state(info);
                        m_skip_state = skip_state = s;
                        table = m_table.data();
                        break;
                    }
                }
                std::size_t length = 0;
                const std::uint16_t c = program.class_at(p, length);
                std::int32_t t = table[s + c];
                if (t == unknown) [[unlikely]] {
                    t = build(s, c);
                    table = m_table.data();
                    skip_state = m_skip_state;
                }
                // The match bit means a match ends at `p`, before this character. Later bits move
                // the end on while a preferred, longer way goes on.
                if (t & 1) end = p;
                s = static_cast<std::uint32_t>(t) >> 1;
                // With no thread left, the end found so far is final.
                if (s == dead) {
                    m_bytes_scanned += static_cast<std::size_t>(p - chunk_start);
                    m_stopped = p;
                    return end;
                }
                p += length;
            }
            m_bytes_scanned += static_cast<std::size_t>(p - chunk_start);
            // Each chunk, at most 64 KiB, adds to the bytes read and calls the step guard.
            step_guard::step_if_watched(p);
        }
        // At the text's end, the edge class decides whether a match ends at `last`, as an
        // assertion of the end may require.
        if (step(s, program.edge_class()) & 1) end = last;
        m_stopped = last;
        return end;
    } catch (const thrashed&) {
        return gave_up;
    }
}

// Reads back from `end` toward `at`, starting from the info of the character after `end`, or the
// edge at the text's end. Each match bit marks a possible start, and the last one seen is the
// leftmost. It never reads before `at`, where the forward search began, and gives nullptr when no
// start was found.
const char* lazy_dfa::start_back_from(const char* first, const char* at, const char* end,
                                      const char* last) {
    try {
        std::size_t length = 0;
        std::uint32_t s =
            start_state(end == last ? std::uint8_t{info_edge}
                                    : m_program.info(m_program.class_at(end, length)));
        const char* start = nullptr;
        const char* p = end;
        std::ptrdiff_t until_check = chunk_bytes;
        while (p > at) {
            const char* q = p - 1;
            while (is_utf8_continuation(*q)) --q;
            const std::int32_t t = step(s, m_program.class_at(q, length));
            if (t & 1) start = p;
            s = static_cast<std::uint32_t>(t) >> 1;
            if (s == dead) return start;
            // Counts bytes read back; every 64 KiB adds a chunk to the bytes read and calls the
            // step guard.
            until_check -= p - q;
            p = q;
            if (until_check <= 0) {
                m_bytes_scanned += chunk_bytes;
                until_check = chunk_bytes;
                step_guard::step_if_watched(p);
            }
        }
        // At `at`, the character before it, or the edge class at the text's start, is stepped on
        // only for its match bit, which tells whether a match starts at `at` itself.
        std::uint16_t before = m_program.edge_class();
        if (at != first) {
            const char* q = at - 1;
            while (is_utf8_continuation(*q)) --q;
            before = m_program.class_at(q, length);
        }
        if (step(s, before) & 1) start = at;
        return start;
    } catch (const thrashed&) {
        return gave_up;
    }
}

}  // namespace kestrune::search::detail
