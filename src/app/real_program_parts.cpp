// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "real_program_parts.h"

#include <QMessageBox>
#include <memory>

#include "application_identity.h"
#include "main_window.h"
#include "search_state.h"

using namespace Qt::StringLiterals;

namespace kestrune::app {

namespace {

std::unique_ptr<QWidget> makeMainWindow() {
    search::search_state* state = search::current_search_state();
    if (state == nullptr) return nullptr;
    return std::make_unique<ui::MainWindow>(*state);
}

void showStartFailure(const QString& reason) {
    QMessageBox::critical(nullptr, kApplicationName.toString(), u"程序无法启动：%1"_s.arg(reason));
}

}  // namespace

ProgramParts realProgramParts() {
    return {
        .initialiseState = [] { search::initialise_search_state(); },
        .releaseState = [] { search::release_search_state(); },
        .makeMainWindow = makeMainWindow,
        .makeSplashTimer = {},
        .reportStartFailure = showStartFailure,
    };
}

}  // namespace kestrune::app
