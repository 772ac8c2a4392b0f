// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kestrune::ui {

/// Caption and text of the about box (the help button).
QString aboutCaption();
QString aboutText();
/// Caption and text of the disclaimer box: the licence notice and the request to follow it.
QString disclaimerCaption();
QString disclaimerText();

}  // namespace kestrune::ui
