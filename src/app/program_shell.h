// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

#include "splash_window.h"

namespace kestrune::app {

// What the start routine starts: the program passes the search state and the real main
// window, tests pass stand-ins.
struct ProgramParts {
    std::function<void()> initialiseState;
    // Registered as the exit routine.
    std::function<void()> releaseState;
    ui::MainWindowFactory makeMainWindow;
    // Makes the splash window's timers; empty: timers on the system clock.
    ui::SplashTimerFactory makeSplashTimer;
    // Tells the user that the program could not start; returns when the user has read it.
    std::function<void(const QString& reason)> reportStartFailure;
};

// Exit status after a start that failed.
inline constexpr int kStartFailedStatus = -1;

// The life of the program on the running QApplication: start-up, the splash window with the
// main window built hidden behind it, the message loop until no window is left, then the exit
// routine. Returns the exit status: 0 after the last window has gone, kStartFailedStatus when
// the start failed, the main window not built included (the exit routine then does not run).
int runProgram(const ProgramParts& parts);

// Makes the folder of the program file the current directory.
void enterProgramFolder();
// Rounding to nearest, every floating-point exception masked.
void resetFloatingPoint();

}  // namespace kestrune::app
