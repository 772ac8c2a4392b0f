// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QPlainTextEdit;

namespace kestrune::ui {

/// Colour of the wavy underline under the place a compile error points at.
inline constexpr QColor errorMarkColour{255, 0, 0};

/// Underlines the construct at UTF-16 positions [`position`, `end`) of `box` with a red wavy
/// line, as an extra selection: at least one whole character; a place at the end of the text
/// marks the last character. Replaces any mark made before.
void markErrorPlace(QPlainTextEdit* box, int position, int end = -1);

/// Takes the mark away.
void clearErrorMark(QPlainTextEdit* box);

}  // namespace kestrune::ui
