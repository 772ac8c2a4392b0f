// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace kestrune::ui {

/// The editor of a case's text: several lines. Shift+Enter breaks the line; Enter ends the edit,
/// as in every other cell of the table; Tab moves on.
class CaseTextEditor final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaseTextEditor)

public:
    explicit CaseTextEditor(QWidget* parent = nullptr);

    /// The text as typed, its line breaks as "\n".
    [[nodiscard]] QString text() const;

signals:
    /// Enter: the text is done.
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// Edits a case's text in a CaseTextEditor a few lines high. A text the user did not change
/// is not written back, so that nothing the editor reads its own way (a carriage return, a
/// paragraph separator) is lost by opening the cell.
class CaseTextDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaseTextDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

}  // namespace kestrune::ui
