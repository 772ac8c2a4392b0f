// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

namespace kestrune::app {

// Holds the one routine to run at the orderly end of the program.
class ExitRoutineSlot {
public:
    // Stores `routine`, replacing any earlier one.
    void store(std::function<void()> routine) { m_routine = std::move(routine); }
    // Empties the slot, then runs what it held: a stored routine runs at most once.
    void run() {
        if (auto routine = std::exchange(m_routine, nullptr)) routine();
    }
    // Empties the slot without running the routine (a start that failed).
    void clear() { m_routine = nullptr; }
    [[nodiscard]] bool holdsRoutine() const { return static_cast<bool>(m_routine); }

private:
    std::function<void()> m_routine;
};

}  // namespace kestrune::app
