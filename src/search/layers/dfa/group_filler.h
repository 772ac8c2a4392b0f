// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dfa_program.h"

namespace kestrune::search::detail {

/// Fills in the groups of a match the automata found, by trying the ways of the program's
/// groups automaton from the match's start in the matcher's order (Perl's: the first way that
/// reaches the end wins), as the matcher's backtracking does. A place reached again by the
/// same instruction is not tried again (a bit per instruction and place), so that it takes
/// at most one step per instruction and place. One per search: it keeps its scratch space.
class group_filler {
public:
    /// For `program`, whose groups automaton is not empty, and a search in the line mode
    /// `multi_line`.
    group_filler(const dfa_program& program, bool multi_line);

    /// The match starting at `start` in the well-formed UTF-8 text [first, last), taking no
    /// character at or after `limit` (where no way the automata ran on went on): its end, and
    /// its groups in slot(). nullptr when it cannot tell: no match, a way past `limit`, or too
    /// many places to note.
    [[nodiscard]] const char* fill(const char* first, const char* start, const char* limit,
                                   const char* last);

    /// What match() gives when it could not tell within its steps.
    static inline const char undecided_marker = 0;
    static inline const char* const undecided = &undecided_marker;
    /// For a program that is not exact: the pattern's match anchored at `start`, found by
    /// trying every way in the matcher's order (the places tried are not noted: a
    /// back-reference makes a way depend on the groups it passed). Its end, with its groups in
    /// slot(); nullptr when there is none; `undecided` when it took more steps than one attempt
    /// may.
    [[nodiscard]] const char* match(const char* first, const char* start, const char* last);
    /// Where group n starts (slot 2n) and ends (2n + 1); nullptr for a group that took no
    /// part (or none the program saves: one counted zero times). Slots 0 and 1 are left unset.
    [[nodiscard]] const char* slot(std::size_t i) const {
        return i < m_slots.size() ? m_slots[i] : nullptr;
    }

private:
    /// The ways from `start` in order: `noted` notes each place tried and reads nothing at or
    /// after `limit`; without it, `steps` bounds the instructions run.
    template <bool noted>
    const char* run(const char* first, const char* start, const char* limit, const char* last,
                    std::size_t places, std::size_t steps);
    [[nodiscard]] bool assertion_at(dfa_assertion what, const char* first, const char* at,
                                    const char* last) const;

    const dfa_program& m_program;
    const dfa_program::automaton& m_code;
    bool m_multi_line;
    std::vector<const char*> m_slots;
    std::vector<std::uint64_t> m_visited;  ///< [instruction * places + place], bits
    struct job {
        const char* at;    ///< where to go on, or the slot's value to put back
        std::uint32_t pc;  ///< the instruction, or the slot to put back
        bool restore;
    };
    std::vector<job> m_jobs;
};

}  // namespace kestrune::search::detail
