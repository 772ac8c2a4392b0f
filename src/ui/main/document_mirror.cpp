// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_mirror.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "window_search_view.h"

namespace kestrune::ui {

namespace {

/// `text` as UTF-8 with each paragraph separator as LF, as the mirror holds it.
std::string mirrorBytes(QString text) {
    text.replace(QChar::ParagraphSeparator, u'\n');
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

DocumentMirror::DocumentMirror(QTextDocument* document, QObject* parent)
    : QObject(parent), m_document(document) {
    rebuild();
    connect(document, &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { patch(position, charsAdded); });
}

qsizetype DocumentMirror::documentLength() const {
    return std::max(m_document->characterCount() - 1, 0);  // without the closing separator
}

// The document may count its closing paragraph separator in what it reports (it does when the
// whole text is set), so the added part is clamped to the text and the removed part follows
// from the lengths before and after: whatever lies beyond both stays as it was.
void DocumentMirror::patch(int position, int charsAdded) {
    if (!m_following) return;
    const qsizetype length = documentLength();
    const document::text_snapshot& now = m_text.snapshot();
    const qsizetype before = static_cast<qsizetype>(now.utf16_size());
    if (position < 0 || position > length) return rebuild();
    const qsizetype added = std::clamp<qsizetype>(charsAdded, 0, length - position);
    const qsizetype removed = before - (length - added);
    if (removed < 0 || position + removed > before) return rebuild();
    if (position == 0 && added == length) return rebuild();  // the whole text is new

    QTextCursor cursor(m_document);
    cursor.setPosition(position);
    cursor.setPosition(static_cast<int>(position + added), QTextCursor::KeepAnchor);
    const std::size_t start = now.byte_offset(static_cast<std::size_t>(position));
    const std::size_t end = now.byte_offset(static_cast<std::size_t>(position + removed));
    m_text.replace(start, end - start, mirrorBytes(cursor.selectedText()));
    m_text.clear_history();
}

void DocumentMirror::resume(std::string text, std::size_t utf16Units) {
    m_text.assign(document::text_snapshot::from_text(std::move(text)), false);
    if (m_text.snapshot().utf16_size() != utf16Units) rebuild();
    m_following = true;
}

void DocumentMirror::rebuild() {
    m_text.assign(document::text_snapshot::from_text(editText(m_document)), false);
}

document::text_snapshot DocumentMirror::snapshot() {
    // A change the document reported in a way the patch did not follow shows in the length.
    if (static_cast<qsizetype>(m_text.snapshot().utf16_size()) != documentLength()) rebuild();
    return m_text.snapshot();
}

std::shared_ptr<const std::string> DocumentMirror::text() {
    const document::text_snapshot now = snapshot();
    auto text = now.contiguous();
    m_text.adopt(text, now.version());
    return text;
}

bool DocumentMirror::holds(const std::string& text) {
    if (static_cast<qsizetype>(m_text.snapshot().utf16_size()) != documentLength()) rebuild();
    return m_text.snapshot().reads_from(text);
}

}  // namespace kestrune::ui
