// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "application_identity.h"
#include "program_shell.h"
#include "real_program_parts.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrune::app::setApplicationIdentity();
    return kestrune::app::runProgram(kestrune::app::realProgramParts());
}
