// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_shell.h"

#include <QApplication>
#include <QDir>
#include <cfenv>
#include <exception>
#include <memory>

#include "exit_routine_slot.h"
#include "program_windows.h"

namespace kestrune::app {

void enterProgramFolder() {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void resetFloatingPoint() {
    std::fesetenv(FE_DFL_ENV);
}

namespace {

// Builds the splash window, which builds the main window hidden, and shows it. Both windows
// delete themselves: the splash window after the reveal, the main window when closed.
void showSplashWindow(const ProgramParts& parts, ProgramWindows& windows) {
    auto makeCountedMainWindow = [&parts, &windows]() -> std::unique_ptr<QWidget> {
        std::unique_ptr<QWidget> window = parts.makeMainWindow ? parts.makeMainWindow() : nullptr;
        windows.add(window.get());
        return window;
    };
    auto splash = std::make_unique<ui::SplashWindow>(makeCountedMainWindow, parts.makeSplashTimer);
    windows.add(splash.get());
    splash->show();
    splash->activateWindow();
    splash.release();  // deletes itself after the reveal
}

}  // namespace

int runProgram(const ProgramParts& parts) {
    ExitRoutineSlot exitRoutine;
    ProgramWindows windows;
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&windows, &ProgramWindows::lastWindowDestroyed, qApp,
                     [] { QCoreApplication::exit(0); });

    enterProgramFolder();
    resetFloatingPoint();
    try {
        if (parts.initialiseState) parts.initialiseState();
        exitRoutine.store(parts.releaseState);
        showSplashWindow(parts, windows);
    } catch (const std::exception& error) {
        if (parts.reportStartFailure) parts.reportStartFailure(QString::fromUtf8(error.what()));
        exitRoutine.clear();
        windows.destroyRemaining();
        return kStartFailedStatus;
    }

    windows.setLoopStarted();
    int status = 0;
    if (!windows.isEmpty()) status = QApplication::exec();

    windows.destroyRemaining();
    exitRoutine.run();
    return status;
}

}  // namespace kestrune::app
