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

/// Paints a cell's text cut to a little more than the cell holds, and "…" after it. The style
/// lays out a cell's whole text twice on every paint (to size it and to elide it); a case's
/// text of hundreds of characters, mostly beyond the cell, made repainting the table the most
/// the window's thread did per key.
class CutTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutTextDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// `text` cut after the characters whose advances add up to more than twice `width` (plus a
    /// few), followed by "…"; `text` itself when it is shorter.
    [[nodiscard]] static QString cutToWidth(const QString& text, const QFontMetrics& metrics,
                                            int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

/// Edits a case's text in a CaseTextEditor a few lines high. A text the user did not change
/// is not written back, so that nothing the editor reads its own way (a carriage return, a
/// paragraph separator) is lost by opening the cell.
class CaseTextDelegate final : public CutTextDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaseTextDelegate)

public:
    using CutTextDelegate::CutTextDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

}  // namespace kestrune::ui
