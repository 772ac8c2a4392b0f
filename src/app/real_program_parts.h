// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "program_shell.h"

namespace kestrune::app {

// The program's own parts: the search state, the main window on it and an error box. A
// `startFile` that is not empty is opened into the text box once the window shows.
[[nodiscard]] ProgramParts realProgramParts(const QString& startFile = {});

}  // namespace kestrune::app
