// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_document_object.h"

namespace kestrune::ui {

TextDocument::TextDocument(QObject* parent) : QObject(parent) {}

document::text_change TextDocument::replace(std::size_t offset, std::size_t removed,
                                            std::string_view added, bool merge) {
    const document::text_change change = m_text.replace(offset, removed, added, merge);
    if (change.before != change.after) emit changed(change);
    return change;
}

document::text_change TextDocument::replace(std::size_t offset, std::size_t removed,
                                            const document::text_snapshot& added) {
    const document::text_change change = m_text.replace(offset, removed, added);
    if (change.before != change.after) emit changed(change);
    return change;
}

document::text_change TextDocument::assign(const document::text_snapshot& text, bool keepHistory) {
    const document::text_change change = m_text.assign(text, keepHistory);
    emit changed(change);
    return change;
}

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

void TextDocument::setPlainText(QStringView text) {
    assign(document::text_snapshot::from_text(documentText(text)), false);
}

QString TextDocument::toPlainText() const {
    const std::shared_ptr<const std::string> text = snapshot().contiguous();
    return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
}

std::string TextDocument::documentText(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    const std::string_view in(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::string out;
    out.reserve(in.size());
    // Copied a run at a time between carriage returns: a large paste holds few or none.
    std::size_t from = 0;
    for (std::size_t cr = in.find('\r'); cr != std::string_view::npos; cr = in.find('\r', from)) {
        out.append(in.substr(from, cr - from));
        out.push_back('\n');
        from = cr + 1;
        if (from < in.size() && in[from] == '\n') ++from;
    }
    out.append(in.substr(from));
    return out;
}

}  // namespace kestrune::ui
