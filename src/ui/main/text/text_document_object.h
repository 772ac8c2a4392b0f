// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <document/text_document.h>

#include <QObject>
#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::ui {

/// The text box's document: the program's one text (UTF-8, LF line breaks, undo history) with
/// one signal for every change, whatever made it (an edit, undo, redo, a whole new text).
class TextDocument : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextDocument)

public:
    explicit TextDocument(QObject* parent = nullptr);

    /// The text now: O(1), to hand to a worker.
    [[nodiscard]] const document::text_snapshot& snapshot() const { return m_text.snapshot(); }
    [[nodiscard]] std::size_t size() const { return m_text.size(); }
    [[nodiscard]] std::uint64_t version() const { return m_text.version(); }

    document::text_change replace(std::size_t offset, std::size_t removed, std::string_view added,
                                  bool merge = false);
    document::text_change replace(std::size_t offset, std::size_t removed,
                                  const document::text_snapshot& added);
    /// See document::text_document::move.
    document::text_change move(std::size_t offset, std::size_t length, std::size_t to);
    document::text_change assign(const document::text_snapshot& text, bool keepHistory = true);
    std::optional<document::undo_step> undo();
    std::optional<document::undo_step> redo();
    [[nodiscard]] bool canUndo() const { return m_text.can_undo(); }
    [[nodiscard]] bool canRedo() const { return m_text.can_redo(); }
    void closeStep() { m_text.close_step(); }
    /// See document::text_document::adopt.
    void adopt(std::shared_ptr<const std::string> text, std::uint64_t version) {
        m_text.adopt(std::move(text), version);
    }

    /// Replaces the whole text with `text` and forgets the history, as setting a text box's
    /// text does. Line breaks CR LF and CR become LF.
    void setPlainText(QStringView text);
    /// The whole text (LF line breaks).
    [[nodiscard]] QString toPlainText() const;

    /// `text` as the document holds it: UTF-8 with CR LF and lone CR as LF; unpaired
    /// surrogates become U+FFFD.
    [[nodiscard]] static std::string documentText(QStringView text);

signals:
    /// The text changed: `change` says where and how much.
    void changed(const kestrune::document::text_change& change);

private:
    document::text_document m_text;
};

}  // namespace kestrune::ui
