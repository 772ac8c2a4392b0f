// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "real_program_parts.h"

#include <presenter/search_state.h>

#include <QMessageBox>
#include <memory>

#include "application_identity.h"
#include "cases_page.h"
#include "main_window.h"
#include "replace_page.h"

using namespace Qt::StringLiterals;

namespace kestrune::app {

namespace {

void showStartFailure(const QString& reason) {
    QMessageBox::critical(nullptr, kApplicationName.toString(), u"程序无法启动：%1"_s.arg(reason));
}

}  // namespace

ProgramParts realProgramParts(const QString& startFile) {
    // The program's one search state: made by the start routine, handed to the main window,
    // released once by the exit routine.
    auto state = std::make_shared<std::unique_ptr<presenter::search_state>>();
    return {
        .initialiseState = [state] { *state = std::make_unique<presenter::search_state>(); },
        .releaseState = [state] { state->reset(); },
        .makeMainWindow = [state, startFile]() -> std::unique_ptr<QWidget> {
            if (!*state) return nullptr;
            auto window = std::make_unique<ui::MainWindow>(**state);
            ui::installCasesPage(*window);
            ui::installReplacePage(*window);
            if (!startFile.isEmpty()) window->openFileWhenShown(startFile);
            return window;
        },
        .makeSplashTimer = {},
        .reportStartFailure = showStartFailure,
    };
}

}  // namespace kestrune::app
