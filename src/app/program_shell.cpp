// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_shell.h"

#include <QApplication>
#include <QDir>
#include <cfenv>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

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
// delete themselves: the splash window after the reveal, the main window when closed. A main
// window that cannot be built fails the start, as the splash window would: the user would
// otherwise see the splash go and the program end without a word.
void showSplashWindow(const ProgramParts& parts, ProgramWindows& windows) {
    std::string failure;
    auto makeCountedMainWindow = [&parts, &windows, &failure]() -> std::unique_ptr<QWidget> {
        std::unique_ptr<QWidget> window;
        try {
            window = parts.makeMainWindow ? parts.makeMainWindow() : nullptr;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        windows.add(window.get());
        return window;
    };
    auto splash = std::make_unique<ui::SplashWindow>(makeCountedMainWindow, parts.makeSplashTimer);
    if (splash->mainWindow() == nullptr) {
        throw std::runtime_error(failure.empty() ? std::string("主窗口无法创建")
                                                 : "主窗口无法创建（" + failure + "）");
    }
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
