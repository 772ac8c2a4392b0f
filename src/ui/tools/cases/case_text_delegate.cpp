// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "case_text_delegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextDocument>
#include <algorithm>

namespace kestrune::ui {

namespace {

// Lines the editor shows at least, whatever the row's height.
constexpr int editor_lines = 4;

}  // namespace

CaseTextEditor::CaseTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
}

QString CaseTextEditor::text() const {
    // The raw text keeps what toPlainText() would change (a no-break space becomes a space);
    // each line the user broke is a paragraph of the document.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

void CaseTextEditor::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ShiftModifier)) {
        // Qt's own Shift+Enter puts a line separator (U+2028) in; a case wants a line break.
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit finished();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QString CutTextDelegate::cutToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    // Summed advances leave out kerning and shaping, so the room is twice the width: the style
    // still finds more than fits and elides the rest itself, as it did with the whole text.
    const qsizetype room = 2 * qsizetype{width} + 8 * qsizetype{metrics.averageCharWidth()};
    qsizetype used = 0;
    qsizetype at = 0;
    while (at < text.size() && used <= room) {
        const qsizetype length =
            text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2
                                                                                                : 1;
        used += length == 1 ? metrics.horizontalAdvance(text[at])
                            : metrics.horizontalAdvance(text.mid(at, length));
        at += length;
    }
    if (at >= text.size()) return text;
    return text.first(at) + u'…';
}

void CutTextDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features.testFlag(QStyleOptionViewItem::HasDisplay) && option->rect.width() > 0)
        option->text = cutToWidth(option->text, option->fontMetrics, option->rect.width());
}

QWidget* CaseTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new CaseTextEditor(parent);
    connect(editor, &CaseTextEditor::finished, this, [this, editor] {
        emit const_cast<CaseTextDelegate*>(this)->commitData(editor);
        emit const_cast<CaseTextDelegate*>(this)->closeEditor(editor,
                                                              QAbstractItemDelegate::NoHint);
    });
    return editor;
}

void CaseTextDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* text = static_cast<CaseTextEditor*>(editor);
    text->setPlainText(index.data(Qt::EditRole).toString());
    text->document()->setModified(false);
    text->selectAll();  // as the table's other cells: a key typed replaces the text
}

void CaseTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    const auto* text = static_cast<const CaseTextEditor*>(editor);
    if (text->document()->isModified()) model->setData(index, text->text(), Qt::EditRole);
}

void CaseTextDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    // A few lines high, from the cell down, as far as the view shows.
    QRect area = option.rect;
    const int lines = editor->fontMetrics().lineSpacing() * editor_lines + 2 * 4;
    area.setHeight(std::max(area.height(), lines));
    if (const QWidget* viewport = editor->parentWidget()) {
        const int room = viewport->height() - area.top();
        if (room >= option.rect.height() && area.height() > room) area.setHeight(room);
    }
    editor->setGeometry(area);
}

}  // namespace kestrune::ui
