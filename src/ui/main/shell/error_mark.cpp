// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_mark.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

namespace kestrune::ui {

void markErrorPlace(QPlainTextEdit* box, int position, int end) {
    const int length = std::max(box->document()->characterCount() - 1, 0);
    if (length == 0) return clearErrorMark(box);
    QTextCursor cursor(box->document());
    cursor.setPosition(std::clamp(position, 0, length));
    if (cursor.atEnd()) cursor.movePosition(QTextCursor::PreviousCharacter);
    // At least a whole character: both halves of a surrogate pair, a base with its combining
    // marks; then on to the end of the construct.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    if (end > cursor.position()) cursor.setPosition(std::min(end, length), QTextCursor::KeepAnchor);

    QTextEdit::ExtraSelection mark;
    mark.cursor = cursor;
    mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.format.setUnderlineColor(errorMarkColour);
    box->setExtraSelections({mark});
}

void clearErrorMark(QPlainTextEdit* box) {
    if (!box->extraSelections().isEmpty()) box->setExtraSelections({});
}

}  // namespace kestrune::ui
