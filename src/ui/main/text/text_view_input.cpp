// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The view's keyboard: caret moves, selection, editing, the clipboard, the context menu and
// input methods.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "text_view.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

/// A paste this long (UTF-16 units) is converted and indexed on a worker.
constexpr qsizetype worker_paste_units = 256 * 1024;

}  // namespace

// --- Caret moves ---

std::size_t TextView::nextCursorPosition(std::size_t position, bool words) {
    // Works inside the cached segment that holds the position: indexOf turns the byte offset into
    // a UTF-16 index of the segment's text, the segment's QTextLayout finds the next cursor stop
    // (a whole character or the next word boundary), and positionOf turns that index back into
    // bytes.
    const auto segment = m_cache.segmentAt(position);
    const int index = segment->indexOf(position);
    if (index >= segment->text.size())  // the end of a line: over its line break
        return std::min(position + 1, snapshot().size());
    return segment->positionOf(segment->layout.nextCursorPosition(
        index, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters));
}

// At the start of the text there is nothing to step over, so 0 stays 0.
std::size_t TextView::previousCursorPosition(std::size_t position, bool words) {
    if (position == 0) return 0;
    auto segment = m_cache.segmentAt(position);
    int index = segment->indexOf(position);
    // At index 0 there is no stop before it in this segment. A segment that begins its line steps
    // back one byte over the line break. Otherwise the search goes on from the end of the segment
    // holding the byte before.
    if (index == 0) {
        if (segment->bounds.first) return position - 1;  // over the line break before
        segment = m_cache.segmentAt(position - 1);
        index = static_cast<int>(segment->text.size());
    }
    return segment->positionOf(segment->layout.previousCursorPosition(
        index, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters));
}

// Moves by visual rows, not lines. m_preferredX below zero means no column is kept yet, so it is
// taken from the caret's x in its current row. Callers that move vertically put it back after
// moveCaret, so a run of Up and Down keeps the column across short rows.
std::size_t TextView::rowMove(std::size_t position, int rows) {
    RowRef row = m_cache.rowOf(position);
    if (m_preferredX < 0) {
        const auto segment = m_cache.segmentAt(position);
        m_preferredX = static_cast<int>(
            segment->layout.lineAt(row.index).cursorToX(segment->indexOf(position)));
    }
    // Running out of rows ends the move at the text's edge. Down on the last row goes to the end
    // of the text and Up on the first row goes to 0, whatever the column.
    for (; rows > 0; --rows) {
        const auto next = m_cache.nextRow(row);
        if (!next) return snapshot().size();
        row = *next;
    }
    for (; rows < 0; ++rows) {
        const auto previous = m_cache.previousRow(row);
        if (!previous) return 0;
        row = *previous;
    }
    // The kept x is mapped to the nearest cursor index in the target row, then to bytes.
    const auto segment = m_cache.segmentAt(row.segment);
    return segment->positionOf(segment->layout.lineAt(row.index).xToCursor(m_preferredX));
}

// Word bounds come from QTextBoundaryFinder over the segment's text only. A position already on a
// boundary starts the word there, so between two words it picks the one after.
std::pair<std::size_t, std::size_t> TextView::wordAt(std::size_t position) {
    const auto segment = m_cache.segmentAt(position);
    const int index = segment->indexOf(position);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, segment->text);
    finder.setPosition(index);
    qsizetype start = finder.isAtBoundary() ? index : finder.toPreviousBoundary();
    // toPreviousBoundary moved the finder, so it is put back before looking forward.
    finder.setPosition(index);
    qsizetype end = finder.toNextBoundary();
    // A search that finds no boundary returns -1. Such an end falls back to the segment's own end.
    if (start < 0) start = 0;
    if (end < 0) end = segment->text.size();
    return {segment->positionOf(static_cast<int>(start)),
            segment->positionOf(static_cast<int>(end))};
}

// Reads the snapshot's line index rather than the layout, so it needs no layout work and can be
// const.
std::pair<std::size_t, std::size_t> TextView::lineAt(std::size_t position) const {
    const document::text_snapshot& text = snapshot();
    const std::size_t line = text.line_of(position);
    return {text.line_start(line), text.line_end(line)};
}

// --- Keys ---

bool TextView::handleShortcut(QKeyEvent* event) {
    using K = QKeySequence::StandardKey;
    const auto is = [event](K key) { return event->matches(key); };
    const int key = event->key();
    // Dropping KeypadModifier makes keys from the keypad pass the exact modifier tests below like
    // the main keyboard's.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;

    // Clipboard and history keys are tried first. The comma returns true after the call, so the
    // event counts as handled.
    if (is(K::SelectAll)) return selectAll(), true;
    if (is(K::Copy)) return copy(), true;
    if (is(K::Cut)) return cut(), true;
    if (is(K::Paste)) return paste(), true;
    if (is(K::Undo)) return undo(), true;
    // Ctrl+Y and Ctrl+Shift+Z redo even where the platform's Redo binding is another chord.
    if (is(K::Redo) || (key == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (key == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return redo(), true;

    struct Move {
        K move;
        K select;
        std::size_t (TextView::*to)(std::size_t);
    };
    const auto rowStart = [this](std::size_t p) { return m_cache.rowStart(m_cache.rowOf(p)); };
    // When another row follows and the end is neither a line break nor the text's edge, the row
    // was wrapped. The caret is then stepped back one character so End leaves it on this row. max
    // keeps it from falling before the row's start.
    const auto rowEnd = [this](std::size_t p) {
        const RowRef row = m_cache.rowOf(p);
        const std::size_t end = m_cache.rowEnd(row);
        // A wrapped row ends before the character that starts the next row.
        if (m_cache.nextRow(row) && end > 0 && end < snapshot().size() &&
            snapshot().at(end) != '\n')
            return std::max(m_cache.rowStart(row), previousCursorPosition(end, false));
        return end;
    };
    std::optional<std::size_t> target;
    bool keepX = false;
    // Without Shift, an existing selection collapses to its end (Left: its start) instead of
    // moving a character.
    if (is(K::MoveToNextChar) || is(K::SelectNextChar)) {
        target = !shift && hasSelection() ? selectionEnd() : nextCursorPosition(m_caret, false);
    } else if (is(K::MoveToPreviousChar) || is(K::SelectPreviousChar)) {
        target =
            !shift && hasSelection() ? selectionStart() : previousCursorPosition(m_caret, false);
    } else if (is(K::MoveToNextWord) || is(K::SelectNextWord)) {
        target = nextCursorPosition(m_caret, true);
    } else if (is(K::MoveToPreviousWord) || is(K::SelectPreviousWord)) {
        target = previousCursorPosition(m_caret, true);
    } else if (is(K::MoveToNextLine) || is(K::SelectNextLine)) {
        target = rowMove(m_caret, 1);
        keepX = true;
    } else if (is(K::MoveToPreviousLine) || is(K::SelectPreviousLine)) {
        target = rowMove(m_caret, -1);
        keepX = true;
    } else if (is(K::MoveToNextPage) || is(K::SelectNextPage)) {
        // Page moves go as many rows as are in sight and scroll the view by the same count, so the
        // caret keeps its place on screen.
        target = rowMove(m_caret, rowsInSight());
        scrollByRows(rowsInSight());
        keepX = true;
    } else if (is(K::MoveToPreviousPage) || is(K::SelectPreviousPage)) {
        target = rowMove(m_caret, -rowsInSight());
        scrollByRows(-rowsInSight());
        keepX = true;
    } else if (is(K::MoveToStartOfLine) || is(K::SelectStartOfLine)) {
        target = rowStart(m_caret);
    } else if (is(K::MoveToEndOfLine) || is(K::SelectEndOfLine)) {
        target = rowEnd(m_caret);
    } else if (is(K::MoveToStartOfDocument) || is(K::SelectStartOfDocument)) {
        target = 0;
    } else if (is(K::MoveToEndOfDocument) || is(K::SelectEndOfDocument)) {
        target = snapshot().size();
    }
    // The kept x is saved around moveCaret and restored only for vertical moves. Any other move
    // starts a fresh column.
    if (target) {
        const int x = m_preferredX;
        moveCaret(*target, shift);
        if (keepX) m_preferredX = x;
        return true;
    }

    // A read-only view still moves the caret. Edits fall through to false, so keyPressEvent
    // ignores the key.
    if (m_readOnly) return false;
    // With no selection, the anchor is set to the neighbouring stop, making a selection that
    // deleteSelection removes. For example, Backspace with the caret at 5 sets the anchor to 4 and
    // deletes byte range [4, 5).
    if (is(K::DeleteStartOfWord)) {
        if (!hasSelection()) m_anchor = previousCursorPosition(m_caret, true);
        deleteSelection();
        return true;
    }
    if (is(K::DeleteEndOfWord)) {
        if (!hasSelection()) m_anchor = nextCursorPosition(m_caret, true);
        deleteSelection();
        return true;
    }
    // Backspace is matched by key: alone or with Shift it deletes, and any other modifier falls
    // through.
    if (key == Qt::Key_Backspace && !(modifiers & ~Qt::ShiftModifier)) {
        if (!hasSelection()) m_anchor = previousCursorPosition(m_caret, false);
        deleteSelection();
        return true;
    }
    if (is(K::Delete)) {
        if (!hasSelection()) m_anchor = nextCursorPosition(m_caret, false);
        deleteSelection();
        return true;
    }
    // Return and Enter replace the selection with one '\n' without merging into the typing step.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        replaceRange(selectionStart(), selectionEnd(), "\n");
        return true;
    }
    return false;
}

void TextView::keyPressEvent(QKeyEvent* event) {
    if (handleShortcut(event)) {
        event->accept();
        return;
    }
    // Only a printable first character or a tab counts as typing. Ctrl and Alt chords that no
    // shortcut took are ignored rather than typed.
    const QString text = event->text();
    const bool typed = !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t') &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typed || m_readOnly) {
        event->ignore();
        return;
    }
    // Typing goes on one undo step until the caret moves by other means.
    replaceRange(selectionStart(), selectionEnd(), TextDocument::documentText(text), true);
    event->accept();
}

// --- Clipboard ---

QMimeData* TextView::selectionMimeData() const {
    // Only plain text is offered. The clipboard or drag that receives the new QMimeData takes
    // ownership of it.
    auto* data = new QMimeData;
    data->setText(selectedText());
    return data;
}

void TextView::copy() {
    if (hasSelection()) QGuiApplication::clipboard()->setMimeData(selectionMimeData());
}

// Copying before deleting keeps the text. An empty selection or a read-only view leaves the
// clipboard as it was.
void TextView::cut() {
    if (!hasSelection() || m_readOnly) return;
    copy();
    deleteSelection();
}

void TextView::paste() {
    insertFromMimeData(QGuiApplication::clipboard()->mimeData(), std::nullopt);
}

// A given position (a drop) moves the caret there first. Texts under 256 Ki UTF-16 units are
// inserted at once.
void TextView::insertFromMimeData(const QMimeData* data, std::optional<std::size_t> at) {
    if (m_readOnly || data == nullptr || !data->hasText()) return;
    const QString text = data->text();
    if (at) setCaret(*at);
    if (text.size() < worker_paste_units) {
        insertText(text);
        return;
    }
    // A large text is converted to UTF-8 and indexed on a worker; it goes in once ready, in
    // place of the selection then. A newer paste supersedes it.
    const std::uint64_t generation = ++m_pasteGeneration;
    emit pasting(true);
    // Move-assigning a std::jthread requests stop on any worker still running and joins it, so
    // only one conversion runs at a time. The stop check after converting keeps a superseded
    // worker from posting. The result reaches pastePrepared on the view's thread through a queued
    // call.
    m_pasteWorker = std::jthread([this, generation, text](std::stop_token stop) {
        const QStringView units(text);
        auto prepared =
            std::make_shared<document::text_snapshot>(document::text_snapshot::from_utf16(
                {units.utf16(), static_cast<std::size_t>(units.size())}));
        if (stop.stop_requested()) return;
        QMetaObject::invokeMethod(
            this, [this, generation, prepared] { pastePrepared(generation, *prepared); },
            Qt::QueuedConnection);
    });
}

// A result whose generation is not the newest is dropped. Only the newest paste clears the busy
// state. Read-only is checked again because it may have changed while the worker ran. The text
// replaces the selection as it is on arrival, and the caret lands after its bytes.
void TextView::pastePrepared(std::uint64_t generation, const document::text_snapshot& text) {
    if (generation != m_pasteGeneration) return;
    emit pasting(false);
    if (m_readOnly) return;
    const std::size_t from = selectionStart();
    m_document->replace(from, selectionEnd() - from, text);
    m_caret = m_anchor = from + text.size();
    caretMoved(true);
}

// --- Context menu ---

QMenu* TextView::createContextMenu() {
    // The menu is rebuilt on each call, so every enabled state reflects the moment it opens. The
    // shortcuts are shown beside the entries. Copy stays available in a read-only view, and Select
    // All is disabled for an empty text.
    auto* menu = new QMenu(this);
    const bool editable = !m_readOnly;
    const auto add = [menu](const QString& text, QKeySequence::StandardKey key, bool enabled,
                            auto slot) {
        QAction* action = menu->addAction(text, slot);
        action->setShortcut(QKeySequence(key));
        action->setEnabled(enabled);
        return action;
    };
    add(u"撤销"_s, QKeySequence::Undo, editable && m_document->canUndo(), [this] { undo(); });
    add(u"重做"_s, QKeySequence::Redo, editable && m_document->canRedo(), [this] { redo(); });
    menu->addSeparator();
    add(u"剪切"_s, QKeySequence::Cut, editable && hasSelection(), [this] { cut(); });
    add(u"复制"_s, QKeySequence::Copy, hasSelection(), [this] { copy(); });
    // The clipboard may hold no data at all, hence the null check before hasText.
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    add(u"粘贴"_s, QKeySequence::Paste, editable && clipboard && clipboard->hasText(),
        [this] { paste(); });
    add(u"删除"_s, QKeySequence::Delete, editable && hasSelection(), [this] { deleteSelection(); });
    menu->addSeparator();
    add(u"全选"_s, QKeySequence::SelectAll, !snapshot().empty(), [this] { selectAll(); });
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu();
    // Listeners get the menu before it pops up. The position is the one under the pointer for a
    // mouse request and the caret otherwise.
    emit menuOpening(
        menu, event->reason() == QContextMenuEvent::Mouse ? positionAt(event->pos()) : m_caret);
    // popup does not block, so the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Input methods ---

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    if (m_readOnly) {
        event->ignore();
        return;
    }
    // Editing happens only for a commit or a replacement. An event carrying only a preedit skips
    // straight to updating the composition.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        std::size_t from = selectionStart();
        std::size_t to = selectionEnd();
        // The replacement is honoured only without a selection, since a selection is what gets
        // replaced. It is given in UTF-16 units relative to the caret: with the caret at index 10,
        // start -2 and length 2 replace units [8, 10).
        if (event->replacementLength() > 0 && !hasSelection()) {
            // The replaced range is given in UTF-16 units around the caret, inside its segment.
            const auto segment = m_cache.segmentAt(m_caret);
            const int index = segment->indexOf(m_caret) + event->replacementStart();
            from = segment->positionOf(index);
            to = segment->positionOf(index + event->replacementLength());
        }
        replaceRange(from, to, TextDocument::documentText(event->commitString()));
    }
    // The composing text is drawn at the caret through the cache. Its cursor defaults to the
    // composition's end unless a Cursor attribute says otherwise.
    m_preedit = event->preeditString();
    m_preeditCursor = static_cast<int>(m_preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor) m_preeditCursor = attribute.start;
    m_cache.setPreedit(m_caret, m_preedit);
    ensureVisible(m_caret, m_caret);
    viewport()->update();
    event->accept();
}

// Every position is answered as a UTF-16 index inside the caret's segment, and the surrounding
// text is that segment only.
QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto* self = const_cast<TextView*>(this);  // laying out what is asked for changes no state
    const auto segment = self->m_cache.segmentAt(m_caret);
    switch (query) {
        case Qt::ImEnabled:
            return !m_readOnly;
        case Qt::ImCursorRectangle:
            // The caret's rectangle is in viewport coordinates and is shifted by the viewport's
            // offset into the widget's own.
            return QRectF(self->cursorRect()).translated(viewport()->pos());
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return segment->indexOf(m_caret);
        case Qt::ImAnchorPosition:
            // An anchor outside the segment is clamped to its nearer bound so the index stays
            // inside it.
            return segment->indexOf(
                std::clamp(m_anchor, segment->bounds.start, segment->bounds.end));
        case Qt::ImSurroundingText:
            return segment->text;
        case Qt::ImCurrentSelection:
            // The selection is capped at 4096 units so a huge selection is not copied whole.
            return selectedText().left(4096);
        case Qt::ImHints:
            return static_cast<int>(inputMethodHints());
        case Qt::ImMaximumTextLength:
            // An empty value reports no length limit.
            return {};
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace kestrune::ui
