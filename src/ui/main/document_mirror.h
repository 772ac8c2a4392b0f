// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <document/text_document.h>

#include <QObject>
#include <memory>
#include <string>

class QTextDocument;

namespace kestrune::ui {

/// The UTF-8 text of a text box's document, kept in a document::text_document edit by edit
/// from the document's contentsChange(), so a keystroke costs work in proportion to the edit,
/// not to the text.
class DocumentMirror : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentMirror)

public:
    explicit DocumentMirror(QTextDocument* document, QObject* parent = nullptr);

    /// The document's text now, as UTF-8 with LF line breaks, for a worker to write out.
    [[nodiscard]] document::text_snapshot snapshot();
    /// The document's text now, written out here if it is not one buffer already.
    [[nodiscard]] std::shared_ptr<const std::string> text();
    /// Takes `text`, the snapshot of version `version` written out by a worker, so that later
    /// snapshots read from it.
    void adopt(std::shared_ptr<const std::string> text, std::uint64_t version) {
        m_text.adopt(std::move(text), version);
    }
    /// True when `text`, written out from a snapshot, is still the document's text: no edit
    /// has come since.
    [[nodiscard]] bool holds(const std::string& text);

    /// True when `text` is the mirror's text now: the document still holds exactly what was
    /// searched. Hands nothing out.
    [[nodiscard]] bool holds(const std::string& text) const {
        return m_following && m_text.snapshot().reads_from(text);
    }

    /// Stops following the document while a whole new text goes in piece by piece.
    void pause() { m_following = false; }
    /// Takes `text`, exactly what the document now holds, `utf16Units` long in the document,
    /// and follows the document again.
    void resume(std::string text, std::size_t utf16Units);

private:
    void patch(int position, int charsAdded);
    void rebuild();
    [[nodiscard]] qsizetype documentLength() const;

    QTextDocument* m_document;
    document::text_document m_text;  ///< its undo history is unused: the text box keeps its own
    bool m_following = true;
};

}  // namespace kestrune::ui
