// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "group_filler.h"

#include <algorithm>

namespace kestrune::search::detail {

namespace {
// Bits noted for one match at most (8 KiB, cleared for each match); a longer match's groups
// are left to the matcher.
constexpr std::size_t max_visited_bits = std::size_t{1} << 16;
// Instructions one attempt of match() may run before it leaves the place to the matcher.
constexpr std::size_t max_match_steps = std::size_t{1} << 14;
}  // namespace

// Slots start out all null, one for each slot the groups automaton saves into. The filler keeps
// references to the program and to its groups automaton, so the program must outlive it.
group_filler::group_filler(const dfa_program& program, bool multi_line)
    : m_program(program),
      m_code(program.groups()),
      m_multi_line(multi_line),
      m_slots(program.group_slots(), nullptr) {}

// Decides an assertion as the automata do. The left side is the character before `at`. The right
// side is the character at `at`, or info_edge when `at` is the text's end.
bool group_filler::assertion_at(dfa_assertion what, const char* first, const char* at,
                                const char* last) const {
    std::size_t length = 0;
    const std::uint8_t left = m_program.info_before(first, at);
    const std::uint8_t right =
        at == last ? std::uint8_t{info_edge} : m_program.info(m_program.class_at(at, length));
    return assertion_holds(what, left, right, m_multi_line);
}

const char* group_filler::fill(const char* first, const char* start, const char* limit,
                               const char* last) {
    if (limit < start) return nullptr;
    // Every byte place from `start` to `limit` inclusive may be noted for each instruction. For
    // example, a 100-byte span run by a 40-instruction automaton needs 101 × 40 = 4040 bits, which
    // is 64 words. Past 65536 bits the groups are left to the matcher.
    const auto places = static_cast<std::size_t>(limit - start) + 1;
    const std::size_t bits = m_code.code.size() * places;
    if (bits > max_visited_bits) return nullptr;
    const std::size_t words = (bits + 63) / 64;
    if (m_visited.size() < words) m_visited.resize(words);
    // Only the words this match uses are cleared, and the vector keeps its size from match to
    // match.
    std::fill_n(m_visited.begin(), words, 0);
    return run<true>(first, start, limit, last, places, 0);
}

const char* group_filler::match(const char* first, const char* start, const char* last) {
    return run<false>(first, start, last, last, 0, max_match_steps);
}

template <bool noted>
const char* group_filler::run(const char* first, const char* start, const char* limit,
                              const char* last, std::size_t places, std::size_t steps) {
    // Each attempt starts with no group set. Saves made by ways that failed are undone by their
    // restore jobs.
    std::fill(m_slots.begin(), m_slots.end(), nullptr);
    m_jobs.clear();
    m_jobs.push_back({start, m_code.start, false});
    while (!m_jobs.empty()) {
        const job j = m_jobs.back();
        m_jobs.pop_back();
        // A restore job lies above the job of every way pushed before its save. The slot is
        // therefore put back before that way runs, and the way sees the slots as they were at its
        // split.
        if (j.restore) {
            m_slots[j.pc] = j.at;
            continue;
        }
        std::uint32_t pc = j.pc;
        const char* at = j.at;
        // One way, on until it fails; the ways it passes by wait on the stack in order.
        for (;;) {
            if constexpr (noted) {
                // The bit is set on the first visit. A later way reaching the same instruction at
                // the same place stops there: in the matcher's order that place was already tried
                // and gave no match, since otherwise the run would have returned.
                const std::size_t bit = pc * places + static_cast<std::size_t>(at - start);
                std::uint64_t& word = m_visited[bit / 64];
                const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
                if (word & mask) break;  // tried from here before, and it failed
                word |= mask;
            } else {
                // Counts down the instructions of one attempt; at zero the place is left to the
                // matcher.
                if (steps-- == 0) return undecided;
            }
            const dfa_instruction& i = m_code.code[pc];
            bool goes_on = true;
            switch (i.kind) {
                case dfa_instruction::op::consume: {
                    if (at == last) {
                        goes_on = false;
                        break;
                    }
                    std::size_t length = 0;
                    if (!m_program.takes(i.set, m_program.class_at(at, length))) {
                        goes_on = false;
                        break;
                    }
                    // A way past `limit` ends the whole run, not just this way, so fill() gives
                    // nullptr. In match() `limit` is `last`, which a character of well-formed text
                    // never passes.
                    at += length;
                    if (at > limit) return nullptr;  // past where the automata stopped
                    pc = i.next;
                    break;
                }
                // The other way waits under any restore jobs the preferred way pushes, so it runs
                // only after that way has failed and its saves are undone.
                case dfa_instruction::op::split:
                    m_jobs.push_back({at, i.alt, false});
                    pc = i.next;
                    break;
                case dfa_instruction::op::assert:
                    goes_on = assertion_at(i.assertion, first, at, last);
                    pc = i.next;
                    break;
                case dfa_instruction::op::save:
                    // Records the slot's old value so this save is undone when the way fails.
                    m_jobs.push_back({m_slots[i.set], i.set, true});
                    m_slots[i.set] = at;
                    pc = i.next;
                    break;
                case dfa_instruction::op::backref: {
                    // As the matcher compares: a group that took no part matches nothing here.
                    const char* const from = m_slots[2 * i.set];
                    const char* const to = m_slots[2 * i.set + 1];
                    if (!from || !to) {
                        goes_on = false;
                        break;
                    }
                    if (to < from) return undecided;  // not expected: the matcher decides
                    const auto length = static_cast<std::size_t>(to - from);
                    // The length check keeps the comparison inside the text. A group that matched
                    // nothing passes at once.
                    if (static_cast<std::size_t>(last - at) < length || !std::equal(from, to, at)) {
                        goes_on = false;
                        break;
                    }
                    at += length;
                    pc = i.next;
                    break;
                }
                // The first way to reach match is the matcher's match; the slots hold the saves
                // made along that way.
                case dfa_instruction::op::match:
                    return at;
            }
            if (!goes_on) break;
        }
    }
    // Every way from `start` failed.
    return nullptr;
}

}  // namespace kestrune::search::detail
