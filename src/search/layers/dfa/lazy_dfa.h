// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dfa_candidates.h"
#include "dfa_program.h"

namespace kestrune::search::detail {

/// One of a dfa_program's automata made deterministic as the text asks for its states, each
/// state a list of the automaton's threads in priority order and what the character before it
/// was. Its states and transitions are kept in a cache of bounded size; when that fills, it is
/// emptied and built again, and when that happens too often for the text it reads it gives up.
/// One per search: it changes as it runs.
class lazy_dfa {
public:
    /// `program`'s forward automaton (leftmost-first: a thread that matches ends every thread
    /// after it) or its reverse one (every thread runs to its end). With `candidates` (forward
    /// only), the start state jumps to the next place they give instead of reading on.
    lazy_dfa(const dfa_program& program, bool reverse, bool multi_line,
             const dfa_candidates* candidates = nullptr);

    /// What a scan gives when the cache thrashed: a place in no text.
    static inline const char gave_up_marker = 0;
    static inline const char* const gave_up = &gave_up_marker;

    /// Where the leftmost match in [at, last) ends, the text starting at `first` (the characters
    /// before `at` are seen by assertions); nullptr when none; gave_up when the cache thrashed.
    [[nodiscard]] const char* end_of_leftmost(const char* first, const char* at, const char* last);
    /// Where the last end_of_leftmost stopped reading: no thread it ran consumed the character
    /// there.
    [[nodiscard]] const char* stopped_at() const { return m_stopped; }
    /// Where the match that ends at `end` starts furthest back, not before `at`; nullptr when
    /// none; gave_up when the cache thrashed.
    [[nodiscard]] const char* start_back_from(const char* first, const char* at, const char* end,
                                              const char* last);

private:
    static constexpr std::int32_t unknown = -1;
    static constexpr std::uint32_t dead = 0;  ///< the row of the state without threads

    std::uint32_t start_state(std::uint8_t info);
    /// Readies the skip over the text for start state `s` (for `info`): the bytes that start a
    /// character on which `s` goes anywhere but back to itself. Left off where they are many.
    /// False when readying it emptied the cache, so that `s` is gone and the skip off.
    bool prepare_skip(std::uint32_t s, std::uint8_t info);
    /// The first place in [p, end) where the state readied for the skip may change: a byte
    /// that starts such a character, or `end`.
    [[nodiscard]] const char* skip(const char* p, const char* end) const;
    /// The transition from the state whose row starts at `from` on class `c`: the next state's
    /// row shifted left by one, and in bit 0 whether a match ends at the place before the
    /// character. States are known by the start of their row in the table (the state's number
    /// times the row's width), so that a step is one load.
    [[gnu::always_inline]] std::int32_t step(std::uint32_t from, std::uint16_t c) {
        const std::int32_t t = m_table[from + c];
        if (t != unknown) [[likely]]
            return t;
        return build(from, c);
    }
    /// Builds the transition `step` did not find. It may empty the cache (keeping the state
    /// `from`), so that rows read before it are gone.
    [[gnu::noinline]] std::int32_t build(std::uint32_t from, std::uint16_t c);
    std::uint32_t intern(const std::vector<std::uint32_t>& threads, std::uint8_t info);
    /// Empties the cache when it is full, keeping the state of row `*keep` (given a new row); gives
    /// up when it has emptied it too often for the text read.
    void make_room(std::uint32_t* keep);
    void clear();

    const dfa_program& m_program;
    const dfa_program::automaton& m_code;
    bool m_reverse;
    bool m_multi_line;
    const dfa_candidates* m_candidates;
    const char* m_stopped = nullptr;
    std::size_t m_stride;
    std::size_t m_max_states;
    std::vector<std::int32_t> m_table;  ///< [state * stride + class]
    std::vector<std::string> m_keys;    ///< per state: its info byte, then its threads
    std::unordered_map<std::string, std::uint32_t> m_ids;
    std::uint32_t m_starts[32];  ///< the start state's row by info, 0 when not made
    // Scratch space for building a state.
    std::vector<std::uint32_t> m_seen;
    std::uint32_t m_stamp = 0;
    std::vector<std::uint32_t> m_stack;
    std::vector<std::uint32_t> m_consumers;
    std::vector<std::uint32_t> m_next;
    // The skip: for each start state (by the info it starts from) whether it was readied,
    // and the byte ranges it stops at (none usable when `ranges` is negative); the state of
    // the skip in use (none when it is off).
    static constexpr std::uint32_t no_state = UINT32_MAX;
    static constexpr int max_skip_ranges = 4;
    struct skip_bytes {
        bool ready = false;
        int ranges = -1;
        std::uint8_t low[max_skip_ranges] = {};
        std::uint8_t high[max_skip_ranges] = {};
    };
    skip_bytes m_skips[32];
    const skip_bytes* m_skip = nullptr;
    std::uint32_t m_skip_state = no_state;
    // The thrash guard.
    std::size_t m_clears = 0;
    std::size_t m_built_since_clear = 0;
    std::size_t m_bytes_scanned = 0;
};

}  // namespace kestrune::search::detail
