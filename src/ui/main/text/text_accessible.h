// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kestrune::ui {

/// Lets screen readers read a TextView's text, caret and selection (installed once).
void installTextViewAccessibility();

}  // namespace kestrune::ui
