// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_document_object.h"

#include <document/utf16_text.h>

namespace kestrune::ui {

// Holds no state besides the wrapped text_document, which starts with that type's own initial
// text.
TextDocument::TextDocument(QObject* parent) : QObject(parent) {}

document::text_change TextDocument::replace(std::size_t offset, std::size_t removed,
                                            std::string_view added, bool merge) {
    // changed is emitted only when the change's before and after differ, so a replace that does
    // nothing emits nothing.
    const document::text_change change = m_text.replace(offset, removed, added, merge);
    if (change.before != change.after) emit changed(change);
    return change;
}

document::text_change TextDocument::replace(std::size_t offset, std::size_t removed,
                                            const document::text_snapshot& added) {
    // Same rule as the string overload: an edit that leaves the text as it was emits no signal.
    const document::text_change change = m_text.replace(offset, removed, added);
    if (change.before != change.after) emit changed(change);
    return change;
}

document::text_change TextDocument::move(std::size_t offset, std::size_t length, std::size_t to) {
    // A move that leaves the text as it was emits nothing either.
    const document::text_change change = m_text.move(offset, length, to);
    if (change.before != change.after) emit changed(change);
    return change;
}

document::text_change TextDocument::assign(const document::text_snapshot& text, bool keepHistory) {
    // Unlike the edits, assign always emits, even when the new text equals the old one, so
    // listeners reset on every whole new text.
    const document::text_change change = m_text.assign(text, keepHistory);
    emit changed(change);
    return change;
}

// The signal carries the step's change only when there was a step to undo.
std::optional<document::undo_step> TextDocument::undo() {
    std::optional<document::undo_step> step = m_text.undo();
    if (step) emit changed(step->change);
    return step;
}

std::optional<document::undo_step> TextDocument::redo() {
    std::optional<document::undo_step> step = m_text.redo();
    if (step) emit changed(step->change);
    return step;
}

// Assigns with keepHistory false, so the undo history is dropped along with the old text.
void TextDocument::setPlainText(QStringView text) {
    assign(
        document::text_snapshot::from_utf16({text.utf16(), static_cast<std::size_t>(text.size())}),
        false);
}

// contiguous() gives the whole text as one string, which QString copies as UTF-8.
QString TextDocument::toPlainText() const {
    const std::shared_ptr<const std::string> text = snapshot().contiguous();
    return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
}

// Converts the text with the same rules the document uses, without touching any document.
std::string TextDocument::documentText(QStringView text) {
    return document::utf8_from_utf16({text.utf16(), static_cast<std::size_t>(text.size())});
}

}  // namespace kestrune::ui
