// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QPoint>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "layout_cache.h"
#include "text_document_object.h"

class QMenu;
class QMimeData;

namespace kestrune::ui {

/// A range of the text drawn with its own colours (a match's mark, the picked match).
struct TextMark {
    std::size_t start = 0;  ///< bytes [start, end)
    std::size_t end = 0;
    QColor background;
    QColor foreground;  ///< invalid: the text's own colour
    bool bar = false;   ///< drawn as a bar in `background` at `start` (a place, not a range)
};

/// The text box: a view of a TextDocument that lays out and draws only the rows in sight.
/// Long lines wrap at the view's width; there is no horizontal scrolling. The vertical scroll
/// bar counts rows: exactly for a small text, estimated from the bytes for a large one and
/// corrected by the rows laid out as the view goes (the rows in sight are always exact).
/// Positions are byte offsets of the document.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextView)

public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    [[nodiscard]] TextDocument* document() const { return m_document; }
    [[nodiscard]] const document::text_snapshot& snapshot() const { return m_document->snapshot(); }
    /// Replaces the whole text (and the history), caret at the start.
    void setPlainText(const QString& text);
    [[nodiscard]] QString toPlainText() const { return m_document->toPlainText(); }
    void clear() { setPlainText({}); }
    /// Replaces the whole text with `text` (made on a worker) in one step, caret at the start.
    void assign(const document::text_snapshot& text, bool keepHistory = true);

    [[nodiscard]] bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    /// Tab and Shift+Tab move the focus (true, the default) or Tab inserts a tab.
    void setTabChangesFocus(bool changes) { m_tabChangesFocus = changes; }
    [[nodiscard]] bool tabChangesFocus() const { return m_tabChangesFocus; }

    // Caret and selection, in bytes. The selection is [selectionStart, selectionEnd).
    [[nodiscard]] std::size_t caret() const { return m_caret; }
    [[nodiscard]] std::size_t anchor() const { return m_anchor; }
    [[nodiscard]] std::size_t selectionStart() const { return std::min(m_caret, m_anchor); }
    [[nodiscard]] std::size_t selectionEnd() const { return std::max(m_caret, m_anchor); }
    [[nodiscard]] bool hasSelection() const { return m_caret != m_anchor; }
    [[nodiscard]] QString selectedText() const;
    /// Selects [anchor, caret) (either order), clamped to the text and to character
    /// boundaries, and brings the caret into sight.
    void setSelection(std::size_t anchor, std::size_t caret);
    void setCaret(std::size_t position) { setSelection(position, position); }
    void selectAll();

    /// Ranges drawn with their own colours, whether or not the view has the focus.
    void setMarks(std::vector<TextMark> marks);
    [[nodiscard]] const std::vector<TextMark>& marks() const { return m_marks; }

    /// Bytes [first, end) of the rows in sight.
    [[nodiscard]] std::pair<std::size_t, std::size_t> visibleRange();
    /// The caret's rectangle at `position` in viewport coordinates; empty when out of sight.
    [[nodiscard]] QRect cursorRect(std::size_t position);
    [[nodiscard]] QRect cursorRect() { return cursorRect(m_caret); }
    /// The caret position nearest to `point` (viewport coordinates).
    [[nodiscard]] std::size_t positionAt(QPoint point);
    /// The character under `point`, or none when the point is past a row's end or the text.
    [[nodiscard]] std::optional<std::size_t> characterAt(QPoint point);
    /// Scrolls as little as needed to bring bytes [start, end) into sight (its start first).
    void ensureVisible(std::size_t start, std::size_t end);
    /// Scrolls so that the row holding byte `position` is the top row in sight (or as near as
    /// the last page allows).
    void scrollToPosition(std::size_t position);
    /// Rows the text takes at the view's width (exact: lays out every line; for tests).
    [[nodiscard]] std::size_t countRows();

    // Editing as the keys do it; each is one undo step.
    void insertText(const QString& text);
    void deleteSelection();
    /// Moves the selected text to `position` (a position outside the selection), as dropping a
    /// selection dragged inside the view does: one undo step, the moved text selected after it.
    void moveSelection(std::size_t position);
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();

    /// Segments laid out so far (benchmarks and tests).
    [[nodiscard]] std::size_t layoutsBuilt() const { return m_cache.layoutsBuilt(); }
    /// The menu the context menu event shows (built afresh each time; the caller owns it).
    [[nodiscard]] QMenu* createContextMenu();

    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    /// The text changed (an edit, undo or redo, a new text).
    void textChanged();
    void selectionChanged();
    /// The rows in sight changed: scrolled, resized or laid out again.
    void visibleRangeChanged();
    /// A file was dropped on the view: the window loads it.
    void fileDropped(const QString& path);
    /// A large paste is being prepared (true) or is in (false).
    void pasting(bool busy);
    /// The context menu is about to open for `position` (the place under the pointer, or the
    /// caret when opened from the keyboard): others may add their actions to `menu`.
    void menuOpening(QMenu* menu, std::size_t position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    // Input (text_view_input.cpp).
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Mouse, drag and drop (text_view_mouse.cpp).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TextViewAccessible;

    void documentChanged(const document::text_change& change);
    void relayout();
    void updateScrollBar();
    void scrollToRow(RowRef top);
    void scrollByRows(int rows);
    [[nodiscard]] int rowsInSight() const;
    [[nodiscard]] RowRef topRow();
    [[nodiscard]] std::size_t estimatedRowBefore(std::size_t position) const;
    [[nodiscard]] std::size_t positionForEstimate(std::size_t row) const;
    [[nodiscard]] bool exactRows() const;
    void estimateRows();
    /// Corrects the estimate by the rows of the segments laid out so far; never while the
    /// scroll bar is dragged, so that it never moves under the pointer.
    void refineEstimate();
    /// The rows in sight from the top, each with its y.
    template <typename Visit>
    void forEachVisibleRow(Visit visit);
    void moveCaret(std::size_t position, bool keepAnchor);
    void caretMoved(bool selectionMoved);
    void restartBlink();
    [[nodiscard]] std::size_t clampToCharacter(std::size_t position) const;
    /// Replaces [from, to) with UTF-8 `bytes` and puts the caret after it.
    void replaceRange(std::size_t from, std::size_t to, std::string_view bytes, bool merge = false);

    // Caret moves (text_view_input.cpp).
    [[nodiscard]] std::size_t nextCursorPosition(std::size_t position, bool words);
    [[nodiscard]] std::size_t previousCursorPosition(std::size_t position, bool words);
    [[nodiscard]] std::size_t rowMove(std::size_t position, int rows);
    [[nodiscard]] std::pair<std::size_t, std::size_t> wordAt(std::size_t position);
    [[nodiscard]] std::pair<std::size_t, std::size_t> lineAt(std::size_t position) const;
    bool handleShortcut(QKeyEvent* event);
    void pastePrepared(std::uint64_t generation, const document::text_snapshot& text);
    [[nodiscard]] QMimeData* selectionMimeData() const;
    void insertFromMimeData(const QMimeData* data, std::optional<std::size_t> at);

    TextDocument* m_document = nullptr;
    LayoutCache m_cache;
    std::size_t m_top = 0;  ///< first byte of the top row in sight
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    int m_preferredX = -1;  ///< x kept while moving up and down
    std::vector<TextMark> m_marks;
    QString m_preedit;
    int m_preeditCursor = 0;
    bool m_readOnly = false;
    bool m_tabChangesFocus = true;
    bool m_caretShown = true;
    bool m_settingScrollBar = false;
    double m_extraRowsPerByte = 0;    ///< rows beyond the first per byte of a line, estimated
    double m_sampledRowsPerByte = 0;  ///< the same from sampled lines' lengths alone
    std::size_t m_refinedAt = 0;      ///< segments laid out when the estimate was last refined
    QBasicTimer m_blink;
    // Mouse state.
    enum class Select { characters, words, lines };
    Select m_selectUnit = Select::characters;
    std::size_t m_unitStart = 0;  ///< the word or line the selection started from
    std::size_t m_unitEnd = 0;
    QBasicTimer m_tripleClick;
    QPoint m_tripleClickPoint;
    QPoint m_pressPoint;
    bool m_pressInSelection = false;
    bool m_selecting = false;
    std::optional<std::size_t> m_dropCaret;  ///< where a drag would drop
    std::uint64_t m_pasteGeneration = 0;
    std::jthread m_pasteWorker;  ///< last: stopped and joined first
};

}  // namespace kestrune::ui
