// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

namespace kestrune::search::detail {

/// The states Boost's matcher may go through while it looks for one match. Its own guard allows
/// each call 100 million states; the plain path makes one call per match, so that is what the
/// search for one match may cost. A layer that makes many calls for one match (an attempt at
/// each candidate) shares one budget between them, refilled when a match is found: it then gives
/// up no later than the plain path, with the matcher's own message.
///
/// Found through a thread-local pointer by the matcher's `find` (see checked_text_iterator.h),
/// which takes the smaller of its own guard and what is left, and pays what it used.
class state_budget {
public:
    /// `states` for the search of one match; shared by the calls when `shared`.
    state_budget(std::ptrdiff_t states, bool shared)
        : m_full(states),
          m_left(states),
          m_shared(shared),
          m_outer(std::exchange(t_current, this)) {}
    ~state_budget() { t_current = m_outer; }
    state_budget(const state_budget&) = delete;
    state_budget& operator=(const state_budget&) = delete;

    /// A match was found: the search for the next one starts with the whole budget.
    void refill() { m_left = m_full; }

    /// Runs one call of the matcher (`find`, which reads its limit from `max_states` and leaves
    /// what it used in `used`) within the budget of this thread, if any.
    template <typename Find>
    static bool find_within(std::ptrdiff_t& max_states, const std::ptrdiff_t& used, Find&& find) {
        state_budget* const budget = t_current;
        if (!budget) return find();
        max_states = std::min(max_states, budget->m_shared ? budget->m_left : budget->m_full);
        const bool found = find();
        if (budget->m_shared) budget->m_left = std::max<std::ptrdiff_t>(budget->m_left - used, 0);
        return found;
    }

private:
    static inline thread_local state_budget* t_current = nullptr;

    std::ptrdiff_t m_full;
    std::ptrdiff_t m_left;
    bool m_shared;
    state_budget* m_outer;
};

}  // namespace kestrune::search::detail
