// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>

#include "application_identity.h"
#include "program_shell.h"
#include "real_program_parts.h"
#include "start_arguments.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrune::app::setApplicationIdentity();
    kestrune::app::loadQtTranslations(application);
    // Read before the start makes the program's folder the current one.
    const QString file = kestrune::app::startFile(QApplication::arguments(), QDir::currentPath());
    return kestrune::app::runProgram(kestrune::app::realProgramParts(file));
}
