// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPlainTextEdit;

namespace kestrune::ui {

/// Lets a paste key (Ctrl+V, Shift+Insert) reach `box` only when the clipboard holds text.
/// Qt 6.4's QPlainTextEdit crashes on a paste key under X11 when the clipboard has no owner
/// (nothing copied since the session began): the paste is then nothing to paste anyway.
void guardEmptyPaste(QPlainTextEdit* box);

}  // namespace kestrune::ui
