// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The view's mouse: caret and selection by characters, words (double click) and lines (triple
// click), dragging the selection out, and drops of text and of files.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUrl>

#include "text_view.h"

namespace kestrune::ui {

namespace {

/// The first local file among `data`'s URLs; empty when there is none.
QString droppedFile(const QMimeData* data) {
    // Non-local URLs are skipped, so the first local one wins and an empty string means no file.
    if (!data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

// Only the left button is handled; any other press is ignored so it can go on to the parent.
void TextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    m_pressPoint = point;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A press while the timer from mouseDoubleClickEvent still runs, and within the drag distance
    // of the double-click point, is a triple click. It selects the whole line and puts dragging
    // into line mode. Stopping the timer makes a fourth press start over with characters.
    if (m_tripleClick.isActive() &&
        (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        m_tripleClick.stop();
        const auto [start, end] = lineAt(positionAt(point));
        m_selectUnit = Select::lines;
        m_unitStart = start;
        m_unitEnd = end;
        setSelection(start, end);
        m_selecting = true;
        return;
    }
    const std::size_t position = positionAt(point);
    // A press strictly inside the selection (not on its ends), without Shift and while editable,
    // may start a drag, so the caret stays put for now. For a selection 3..8, a press at 5 arms
    // the drag; a press at 3 or 8 moves the caret.
    m_pressInSelection = !shift && hasSelection() && position > selectionStart() &&
                         position < selectionEnd() && !m_readOnly;
    m_selecting = !m_pressInSelection;
    m_selectUnit = Select::characters;
    // Shift is passed on, so a Shift press extends the selection as dragging in character mode
    // does.
    if (!m_pressInSelection) moveCaret(position, shift);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // The word comes from the character under the pointer; where there is none, the nearest caret
    // position is used instead. The word's ends are kept as the unit that later dragging must keep
    // whole.
    const std::size_t position = characterAt(point).value_or(positionAt(point));
    const auto [start, end] = wordAt(position);
    m_selectUnit = Select::words;
    m_unitStart = start;
    m_unitEnd = end;
    m_selecting = true;
    m_pressInSelection = false;
    setSelection(start, end);
    // The triple-click window lasts one double-click interval from here.
    m_tripleClickPoint = point;
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    // Moves without the left button held do nothing.
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    if (m_pressInSelection) {
        // Until the pointer has moved the start-drag distance from the press, no drag starts.
        if ((point - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
        m_pressInSelection = false;
        auto* drag = new QDrag(this);
        drag->setMimeData(selectionMimeData());
        const std::size_t start = selectionStart();
        const std::size_t end = selectionEnd();
        // exec runs a nested event loop, so the range is taken beforehand and the document version
        // is compared afterwards. If anything changed the text meanwhile, start and end may be
        // stale and nothing is removed. Drops onto this view are moved by dropEvent itself, so
        // removing here as well would delete the text twice.
        const std::uint64_t version = m_document->version();
        if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction &&
            drag->target() != viewport() && drag->target() != this &&
            m_document->version() == version)
            replaceRange(start, end, {});
        return;
    }
    if (!m_selecting) return;
    // Past the top or the bottom, the view scrolls along.
    if (point.y() < 0) scrollByRows(-1);
    // Each move outside the viewport scrolls one row, so holding still outside does not keep
    // scrolling.
    if (point.y() > viewport()->height()) scrollByRows(1);
    const std::size_t position = positionAt(point);
    switch (m_selectUnit) {
        case Select::characters:
            moveCaret(position, true);
            break;
        case Select::words: {
            const auto [start, end] = wordAt(position);
            // Before the double-clicked word, the selection runs from that word's end back to the
            // start of the word under the pointer; otherwise it runs from the word's start to the
            // farther end. For a word 10..15: pointer in 2..6 gives (15, 2), and pointer in 18..23
            // gives (10, 23).
            if (position < m_unitStart)
                setSelection(m_unitEnd, start);
            else
                setSelection(m_unitStart, std::max(end, m_unitEnd));
            break;
        }
        case Select::lines: {
            const auto [start, end] = lineAt(position);
            // Line starts are compared, so any point on an earlier line selects back from the end
            // of the triple-clicked line.
            if (start < m_unitStart)
                setSelection(m_unitEnd, start);
            else
                setSelection(m_unitStart, end);
            break;
        }
    }
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press inside the selection that never became a drag collapses the selection to a caret
    // where the button was released.
    if (m_pressInSelection) moveCaret(positionAt(event->position().toPoint()), false);
    m_pressInSelection = false;
    m_selecting = false;
}

void TextView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // A file is accepted even when read-only; plain text only when editable.
    if (!droppedFile(data).isEmpty()) {
        event->acceptProposedAction();
    } else if (data->hasText() && !m_readOnly) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* data = event->mimeData();
    // The drop caret is shown only for text drops. ensureVisible scrolls to it, and the update
    // repaints so it appears.
    if (droppedFile(data).isEmpty() && data->hasText() && !m_readOnly) {
        m_dropCaret = positionAt(event->position().toPoint());
        ensureVisible(*m_dropCaret, *m_dropCaret);
        viewport()->update();
    }
    event->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent* event) {
    // The drop caret is cleared and repainted away when the drag leaves.
    m_dropCaret.reset();
    viewport()->update();
    event->accept();
}

void TextView::dropEvent(QDropEvent* event) {
    // The drop caret goes first, whatever the drop turns out to be.
    m_dropCaret.reset();
    viewport()->update();
    const QMimeData* data = event->mimeData();
    // A local file wins over any text carried with it and is handed on through fileDropped rather
    // than inserted.
    if (const QString file = droppedFile(data); !file.isEmpty()) {
        event->acceptProposedAction();
        emit fileDropped(file);
        return;
    }
    if (!data->hasText() || m_readOnly) {
        event->ignore();
        return;
    }
    const std::size_t at = positionAt(event->position().toPoint());
    // A drag that started in this view or its viewport is an internal move.
    const bool fromHere = event->source() == this || event->source() == viewport();
    if (fromHere && event->dropAction() == Qt::MoveAction) {
        // The selection moves, in one undo step.
        if (at >= selectionStart() && at <= selectionEnd()) {
            event->ignore();
            return;
        }
        moveSelection(at);
        event->setDropAction(Qt::CopyAction);  // the drag must not take it out again
        event->accept();
        return;
    }
    // Focus comes to the view before the text is inserted at the drop point.
    setFocus(Qt::MouseFocusReason);
    insertFromMimeData(data, at);
    event->acceptProposedAction();
}

}  // namespace kestrune::ui
