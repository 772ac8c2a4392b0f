// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The view's text, geometry, scrolling and painting. Input lives in text_view_input.cpp and
// text_view_mouse.cpp.
#include "text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>

#include "text_accessible.h"

namespace kestrune::ui {

namespace {

/// Space between the frame and the text, as a plain text edit leaves it.
constexpr int margin = 4;
/// A text this small has its rows counted exactly for the scroll bar.
constexpr std::size_t exact_lines = 100;
// exactRows needs both limits at once: few lines and few bytes.
constexpr std::size_t exact_bytes = 16 * 1024;

// A position at or before the change stays where it is, one at or after the removed range moves by
// added minus removed, and one inside the removed range goes to its start. For example, with
// offset 10, removed 5 and added 2, position 20 becomes 17, 12 becomes 10, and 10 stays 10.
std::size_t shifted(std::size_t position, const document::text_change& change) {
    if (position <= change.offset) return position;
    if (position >= change.offset + change.removed) return position - change.removed + change.added;
    return change.offset;
}

}  // namespace

// Accessibility is installed before anything else, and the cache gets its font and text before
// relayout reads them.
TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
    installTextViewAccessibility();
    m_document = new TextDocument(this);
    connect(m_document, &TextDocument::changed, this, &TextView::documentChanged);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    // refineEstimate does nothing while the slider is held, so the estimate and the bar are
    // brought up to date once it is let go.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        refineEstimate();
        updateScrollBar();
    });
    m_cache.setFont(font());
    m_cache.setText(m_document->snapshot());
    relayout();
}

TextView::~TextView() = default;

void TextView::setPlainText(const QString& text) {
    m_document->setPlainText(text);
}

void TextView::assign(const document::text_snapshot& text, bool keepHistory) {
    m_document->assign(text, keepHistory);
}

// The input method is switched off while the view is read-only. The repaint hides the caret, since
// painting draws it only when not read-only.
void TextView::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->update();
}

QString TextView::selectedText() const {
    const std::string bytes = snapshot().text(selectionStart(), selectionEnd() - selectionStart());
    return QString::fromUtf8(bytes.data(), std::ssize(bytes));
}

// The position is clamped to the text size, then stepped back over UTF-8 continuation bytes. For
// example, inside a 3-byte character at bytes 5 to 7, position 7 becomes 5. Positions 0 and size()
// are kept as they are.
std::size_t TextView::clampToCharacter(std::size_t position) const {
    const document::text_snapshot& text = snapshot();
    position = std::min(position, text.size());
    while (position > 0 && position < text.size() && !startsCharacter(text.at(position)))
        --position;
    return position;
}

// Closing the undo step here means typing after a selection change starts a new undo step, and
// resetting the preferred x means vertical moves start again from the new caret.
void TextView::setSelection(std::size_t anchor, std::size_t caret) {
    m_anchor = clampToCharacter(anchor);
    m_caret = clampToCharacter(caret);
    m_preferredX = -1;
    m_document->closeStep();
    caretMoved(true);
}

void TextView::selectAll() {
    setSelection(0, snapshot().size());
}

// selectionChanged is emitted when a selection existed before the move or is being extended, since
// either way what is selected changes.
void TextView::moveCaret(std::size_t position, bool keepAnchor) {
    const bool hadSelection = hasSelection();
    m_caret = clampToCharacter(position);
    if (!keepAnchor) m_anchor = m_caret;
    m_document->closeStep();
    m_preferredX = -1;
    caretMoved(hadSelection || keepAnchor);
}

// Each caret move scrolls the caret into sight, shows it steadily again, repaints, and tells
// listening assistive technology the caret's UTF-16 offset.
void TextView::caretMoved(bool selectionMoved) {
    ensureVisible(m_caret, m_caret);
    restartBlink();
    viewport()->update();
    if (selectionMoved) emit selectionChanged();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, static_cast<int>(snapshot().utf16_offset(m_caret)));
        QAccessible::updateAccessibility(&event);
    }
}

void TextView::setMarks(std::vector<TextMark> marks) {
    m_marks = std::move(marks);
    viewport()->update();
}

// Both ends are clamped to character starts, with `to` at least `from`. The caret is set after
// replace, which has already shifted it through documentChanged, so it ends up just after the
// inserted bytes.
void TextView::replaceRange(std::size_t from, std::size_t to, std::string_view bytes, bool merge) {
    if (m_readOnly) return;
    from = clampToCharacter(from);
    to = clampToCharacter(std::max(from, to));
    m_document->replace(from, to - from, bytes, merge);
    m_caret = m_anchor = from + bytes.size();
    m_preferredX = -1;
    caretMoved(true);
}

// The QString is first converted as the document holds text, so CR LF arrives as LF and the caret
// lands after the converted bytes.
void TextView::insertText(const QString& text) {
    replaceRange(selectionStart(), selectionEnd(), TextDocument::documentText(text));
}

void TextView::deleteSelection() {
    if (hasSelection()) replaceRange(selectionStart(), selectionEnd(), {});
}

// A drop inside the selection, ends included, does nothing. A drop after it has the selection's
// length taken off, because removing the selection moves later text back. For example, with
// selection 10 to 14 and a drop at 20, `to` is 16 and the text ends up selected at 16 to 20.
void TextView::moveSelection(std::size_t position) {
    if (m_readOnly || !hasSelection()) return;
    const std::size_t start = selectionStart();
    const std::size_t end = selectionEnd();
    position = clampToCharacter(position);
    if (position >= start && position <= end) return;
    const std::size_t to = position > end ? position - (end - start) : position;
    m_document->move(start, end - start, to);
    setSelection(to, to + (end - start));
}

// The open step is closed first, so text typed just before is undone as one whole step.
void TextView::undo() {
    if (m_readOnly) return;
    m_document->closeStep();
    if (const auto step = m_document->undo())
        setSelection(step->selection_start, step->selection_end);
}

void TextView::redo() {
    if (m_readOnly) return;
    // Redo has no step to close. On success the selection the step records is restored.
    if (const auto step = m_document->redo())
        setSelection(step->selection_start, step->selection_end);
}

// The old caret and anchor are kept to tell whether the selection moved, and `before` is the
// cache's text from before this change so the announcement can quote removed bytes.
void TextView::documentChanged(const document::text_change& change) {
    const std::size_t caret = m_caret;
    const std::size_t anchor = m_anchor;
    const document::text_snapshot before = m_cache.text();
    m_caret = shifted(m_caret, change);
    m_anchor = shifted(m_anchor, change);
    m_top = shifted(m_top, change);
    m_cache.textChanged(m_document->snapshot(), change);
    // The shifted top may now fall inside a row, so it is moved back to that row's start.
    m_top = m_cache.rowStart(m_cache.rowOf(m_top));
    // Offset 0 with as many bytes added as the new text holds means the whole text is new.
    if (change.offset == 0 && change.added == m_cache.text().size())
        m_top = 0;  // a whole new text starts at its top
    estimateRows();
    updateScrollBar();
    viewport()->update();
    emit textChanged();
    if (caret != m_caret || anchor != m_anchor) emit selectionChanged();
    emit visibleRangeChanged();
    // The announcement comes last, after the view's own state and signals already match the new
    // text.
    announceTextChange(this, before, m_cache.text(), change);
}

// --- Geometry and scrolling ---

int TextView::rowsInSight() const {
    // Always at least 1, even when the viewport is shorter than one row.
    return std::max(1, (viewport()->height() - margin) / m_cache.rowHeight());
}

// Row breaks depend on font and width, so the top is moved to the start of its row again and the
// row estimate is taken anew.
void TextView::relayout() {
    m_cache.setFont(font());
    m_cache.setWidth(viewport()->width() - 2 * margin);
    m_top = m_cache.rowStart(m_cache.rowOf(m_top));
    estimateRows();
    updateScrollBar();
    viewport()->update();
    emit visibleRangeChanged();
}

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void TextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes every row break, so the layout is redone; a new palette only needs a
    // repaint.
    if (event->type() == QEvent::FontChange) relayout();
    if (event->type() == QEvent::PaletteChange) viewport()->update();
}

// The row that holds the first byte drawn.
RowRef TextView::topRow() {
    return m_cache.rowOf(m_top);
}

bool TextView::exactRows() const {
    const document::text_snapshot& text = snapshot();
    // Small texts are counted row by row, because their exact scroll bar is cheap.
    return text.line_count() <= exact_lines && text.size() <= exact_bytes;
}

// The estimate: every line takes one row, and a line longer than a row takes one more for each
// row's worth of bytes. How many more per byte is measured on lines sampled across the text.
void TextView::estimateRows() {
    const document::text_snapshot& text = snapshot();
    const std::size_t perRow = m_cache.bytesPerRow();
    constexpr std::size_t samples = 256;
    const std::size_t lines = text.line_count();
    // The step makes the loop read about `samples` lines; integer division can make it read up to
    // twice that. For example, 1000 lines give step 3 and 334 lines read, and fewer than 256 lines
    // are all read.
    const std::size_t step = std::max<std::size_t>(1, lines / samples);
    std::size_t bytes = 0;
    std::size_t extraRows = 0;
    for (std::size_t line = 0; line < lines; line += step) {
        const std::size_t length = text.line_end(line) - text.line_start(line);
        bytes += length;
        // Integer division: a 250-byte line with 100 bytes per row adds 2 rows on top of its
        // first.
        extraRows += length / perRow;
    }
    // When every sampled line is empty, nothing wraps, and the rate is 0.
    m_sampledRowsPerByte = bytes ? static_cast<double>(extraRows) / static_cast<double>(bytes) : 0;
    // The refined rate starts again from the sample; refineEstimate may then scale it.
    m_extraRowsPerByte = m_sampledRowsPerByte;
    refineEstimate();
}

// The guess of bytes per row is off by the text's own characters (wide ones, narrow ones,
// words wrapped early): the segments laid out show by how much, and the sampled estimate is
// scaled by that. The bar is set anew only for a change worth a move of its handle.
void TextView::refineEstimate() {
    // While the handle is dragged the estimate stays as it is, so the handle does not jump under
    // the pointer.
    if (verticalScrollBar()->isSliderDown()) return;
    const LayoutCache::Measured& seen = m_cache.measured();
    // Under one segment's worth of laid-out bytes is too little to judge by.
    if (seen.bytes < segment_bytes) return;
    const double measured = static_cast<double>(seen.extraRows) / static_cast<double>(seen.bytes);
    // The sampled rate is scaled by how far laid-out rows differ from those guessed for the same
    // bytes. For example, 0.01 sampled, 40 guessed and 50 measured gives 0.0125. Without a sampled
    // rate or a guess, the measured rate is used as it is.
    const double refined = m_sampledRowsPerByte > 0 && seen.guessedExtraRows > 0
                               ? m_sampledRowsPerByte * static_cast<double>(seen.extraRows) /
                                     static_cast<double>(seen.guessedExtraRows)
                               : measured;
    // A change within 1% of the larger rate is kept back, so the bar does not move for nothing.
    if (std::abs(refined - m_extraRowsPerByte) <= 0.01 * std::max(refined, m_extraRowsPerByte))
        return;
    m_extraRowsPerByte = refined;
    updateScrollBar();
}

std::size_t TextView::estimatedRowBefore(std::size_t position) const {
    const document::text_snapshot& text = snapshot();
    position = std::min(position, text.size());
    const std::size_t line = text.line_of(position);
    return line +
           static_cast<std::size_t>(static_cast<double>(position - line) * m_extraRowsPerByte);
}

// The inverse of estimatedRowBefore. The binary search relies on rowOfLine never decreasing as the
// line grows.
std::size_t TextView::positionForEstimate(std::size_t row) const {
    const document::text_snapshot& text = snapshot();
    const auto rowOfLine = [&](std::size_t line) {
        return line + static_cast<std::size_t>(static_cast<double>(text.line_start(line) - line) *
                                               m_extraRowsPerByte);
    };
    std::size_t low = 0;
    std::size_t high = text.line_count() - 1;
    while (low < high) {  // the last line that starts at or before `row`
        // Rounding the middle up lets `low = middle` always make progress.
        const std::size_t middle = low + (high - low + 1) / 2;
        if (rowOfLine(middle) <= row)
            low = middle;
        else
            high = middle - 1;
    }
    const std::size_t start = text.line_start(low);
    // At rate 0 no line wraps, so the row maps to the start of its line.
    if (m_extraRowsPerByte <= 0) return start;
    // The rows left over past the line's first row become bytes at the rate and are capped at the
    // line's end.
    const auto into = static_cast<double>(row - std::min(row, rowOfLine(low))) / m_extraRowsPerByte;
    return std::min<std::size_t>(text.line_end(low), start + static_cast<std::size_t>(into));
}

// Small texts get exact counts: every row, and the rows before the top. Larger ones get estimates,
// which then are only used below the last page.
void TextView::updateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int page = rowsInSight();
    std::size_t total = 0;
    std::size_t value = 0;
    if (exactRows()) {
        total = countRows();
        for (std::optional<RowRef> row = m_cache.rowOf(0); row && m_cache.rowStart(*row) < m_top;
             row = m_cache.nextRow(*row))
            ++value;
    } else {
        total = estimatedRowBefore(snapshot().size()) + 1;
        value = estimatedRowBefore(m_top);
    }
    // The maximum is capped at INT_MAX / 2, so a huge estimate still fits the bar's int range.
    const int maximum = static_cast<int>(std::min<std::size_t>(
        total > static_cast<std::size_t>(page) ? total - static_cast<std::size_t>(page) : 0,
        std::numeric_limits<int>::max() / 2));
    // The ends are exact: at the last page the bar stands at its end.
    std::optional<RowRef> below = topRow();
    // Walks a page of rows from the top. If the text ends within it, the bar is set to its end,
    // whatever the estimate says.
    for (int i = 0; below && i < page; ++i) below = m_cache.nextRow(*below);
    if (!below) value = static_cast<std::size_t>(maximum);
    // The flag makes scrollContentsBy ignore the scrolls that setRange and setValue cause
    // themselves.
    m_settingScrollBar = true;
    bar->setRange(0, maximum);
    bar->setPageStep(page);
    // While the handle is dragged, its value belongs to the user and is not overwritten.
    if (!bar->isSliderDown())
        bar->setValue(
            static_cast<int>(std::min<std::size_t>(value, static_cast<std::size_t>(maximum))));
    m_settingScrollBar = false;
}

std::size_t TextView::countRows() {
    std::size_t rows = 0;
    std::optional<RowRef> row = m_cache.rowOf(0);
    // Walks every row, laying out the whole text; exactRows keeps this to small texts.
    for (; row; row = m_cache.nextRow(*row)) ++rows;
    return rows;
}

// Scroll deltas are ignored: the top is derived from the bar's value alone.
void TextView::scrollContentsBy(int, int) {
    if (m_settingScrollBar) return;
    QScrollBar* bar = verticalScrollBar();
    const auto value = static_cast<std::size_t>(bar->value());
    RowRef top;
    // At the bar's end the last page is built back from the text's end. A maximum of 0 is left out
    // so that a short text starts at its top.
    if (value >= static_cast<std::size_t>(bar->maximum()) && bar->maximum() > 0) {
        top = m_cache.rowOf(snapshot().size());
        for (int i = 1; i < rowsInSight(); ++i)
            if (auto previous = m_cache.previousRow(top)) top = *previous;
    } else if (exactRows()) {
        top = m_cache.rowOf(0);
        for (std::size_t i = 0; i < value; ++i)
            if (auto next = m_cache.nextRow(top)) top = *next;
    } else {
        // Large texts map the value to a byte through the estimate; rowOf then snaps that byte to
        // its row.
        top = m_cache.rowOf(positionForEstimate(value));
    }
    m_top = m_cache.rowStart(top);
    viewport()->update();
    emit visibleRangeChanged();
}

// `last` is the top row of the last page, found by walking back from the row that holds the text's
// end.
void TextView::scrollToRow(RowRef top) {
    // Never past the last page.
    RowRef last = m_cache.rowOf(snapshot().size());
    for (int i = 1; i < rowsInSight(); ++i)
        if (auto previous = m_cache.previousRow(last)) last = *previous;
    const std::size_t start = std::min(m_cache.rowStart(top), m_cache.rowStart(last));
    // An unchanged top sends no signal and no repaint.
    if (start == m_top) return;
    m_top = start;
    updateScrollBar();
    viewport()->update();
    emit visibleRangeChanged();
}

// Steps stop quietly at either end of the text, so asking for more rows than exist just reaches
// the first or last row.
void TextView::scrollByRows(int rows) {
    RowRef top = topRow();
    for (; rows > 0; --rows)
        if (auto next = m_cache.nextRow(top)) top = *next;
    for (; rows < 0; ++rows)
        if (auto previous = m_cache.previousRow(top)) top = *previous;
    scrollToRow(top);
}

// A target above the top becomes the top row, a target within the rows in sight leaves the view
// alone, and a target below becomes the bottom row. The second argument is not used.
void TextView::ensureVisible(std::size_t start, std::size_t) {
    const RowRef target = m_cache.rowOf(start);
    if (m_cache.rowStart(target) < m_top) return scrollToRow(target);
    std::optional<RowRef> row = topRow();
    for (int i = 0; row && i < rowsInSight(); ++i, row = m_cache.nextRow(*row))
        if (*row == target) return;
    RowRef top = target;
    for (int i = 1; i < rowsInSight(); ++i)
        if (auto previous = m_cache.previousRow(top)) top = *previous;
    scrollToRow(top);
}

void TextView::scrollToPosition(std::size_t position) {
    scrollToRow(m_cache.rowOf(clampToCharacter(position)));
}

// Rows start half a margin down, and the walk ends when rows run out, the viewport is filled, or
// `visit` returns false.
template <typename Visit>
void TextView::forEachVisibleRow(Visit visit) {
    std::optional<RowRef> row = topRow();
    for (int y = margin / 2; row && y < viewport()->height();
         y += m_cache.rowHeight(), row = m_cache.nextRow(*row)) {
        if (!visit(*row, y)) return;
    }
}

// The range ends where the last row in sight ends, or at the top when no row is drawn.
std::pair<std::size_t, std::size_t> TextView::visibleRange() {
    std::size_t end = m_top;
    forEachVisibleRow([&](const RowRef& row, int) {
        end = m_cache.rowEnd(row);
        return true;
    });
    return {m_top, end};
}

// The rectangle stays invalid, as a default QRect is, when the position's row is not in sight.
// Inside preedit text the caret is offset by the preedit cursor.
QRect TextView::cursorRect(std::size_t position) {
    position = clampToCharacter(position);
    const RowRef target = m_cache.rowOf(position);
    QRect rect;
    forEachVisibleRow([&](const RowRef& row, int y) {
        if (!(row == target)) return true;
        const auto segment = m_cache.segmentAt(position);
        const QTextLine line = segment->layout.lineAt(row.index);
        int index = segment->indexOf(position);
        if (segment->preeditAt == position) index += m_preeditCursor;
        const auto x = static_cast<int>(line.cursorToX(index));
        rect = QRect(margin + x, y, 1, m_cache.rowHeight());
        return false;
    });
    return rect;
}

// A point above the first row takes the row that holds it. Below every row in sight it gives the
// text's end if the text ends there, and otherwise the last visible row. With no row at all it
// gives 0.
std::size_t TextView::positionAt(QPoint point) {
    std::optional<RowRef> hit;
    std::optional<RowRef> last;
    forEachVisibleRow([&](const RowRef& row, int y) {
        last = row;
        if (point.y() < y + m_cache.rowHeight()) {
            hit = row;
            return false;
        }
        return true;
    });
    if (!hit) {
        if (!last) return 0;
        if (!m_cache.nextRow(*last)) return snapshot().size();  // below the text
        hit = last;
    }
    // `segment` in a row is the segment's start byte, so the layout is looked up by it.
    const auto segment = m_cache.segmentAt(hit->segment);
    const QTextLine line = segment->layout.lineAt(hit->index);
    return segment->positionOf(line.xToCursor(point.x() - margin));
}

// Right of a boundary the character after it is meant, left of it the character before it. The end
// of a row and a line break hold no character.
std::optional<std::size_t> TextView::characterAt(QPoint point) {
    const std::size_t position = positionAt(point);
    const QRect at = cursorRect(position);
    if (at.isValid() && at.left() <= point.x()) {
        // The pointer is right of the boundary: the character after it, if the row holds one.
        const RowRef row = m_cache.rowOf(position);
        if (position >= m_cache.rowEnd(row) || snapshot().at(position) == '\n') return std::nullopt;
        return position;
    }
    if (position == 0) return std::nullopt;
    return previousCursorPosition(position, false);
}

// --- Painting ---

namespace {

/// Whether `text` holds nothing written right to left: then a range within one row covers one
/// span, from the x of its start to the x of its end.
bool leftToRight(const QString& text) {
    // Code units below U+0590 are all left to right and are skipped at once. A surrogate pair is
    // joined so that supplementary characters are judged whole.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (code < 0x0590) continue;  // Latin, Greek, Cyrillic and the like
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // The strong right-to-left and Arabic classes, Arabic numbers, and embeddings, overrides
        // or isolates that may turn right to left, all send the segment to the layout's own range
        // drawing.
        switch (QChar::direction(code)) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
            case QChar::DirFSI:
                return false;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

void TextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const bool focused = hasFocus();
    QTextCharFormat selected;
    selected.setBackground(colours.color(QPalette::Active, QPalette::Highlight));
    selected.setForeground(colours.color(QPalette::Active, QPalette::HighlightedText));

    // Rows are drawn segment by segment: each segment once, clipped to its rows in sight.
    std::shared_ptr<const SegmentLayout> segment;
    // The y of the segment's first row, which may lie above the viewport when the segment starts
    // above the top.
    int segmentTop = 0;
    QRect segmentRows;
    // Draws the segment gathered so far in one call and clears it, so the next row starts a new
    // one.
    const auto flush = [&] {
        if (!segment) return;
        // Clips a byte range to the segment and turns it into layout indexes; a range outside the
        // segment adds nothing.
        const auto range = [&](std::size_t from, std::size_t to, const QTextCharFormat& format,
                               QList<QTextLayout::FormatRange>& out) {
            from = std::max(from, segment->bounds.start);
            to = std::min(to, segment->bounds.end);
            if (from >= to) return;
            const int start = segment->indexOf(from);
            out.append({start, segment->indexOf(to) - start, format});
        };
        QList<QTextLayout::FormatRange> formats;
        // QTextLayout::draw clips and redraws the rows once per range and unites their paths,
        // which grows with the square of the ranges in sight. A mark that only colours the
        // background of part of one row is filled here instead, as the layout would fill it,
        // until one mark needs the layout (marks after it must stay drawn over it).
        bool byLayout = !leftToRight(segment->text);
        // Filled by hand only while no mark has needed the layout yet, for background-only marks
        // that start and end within one row's visible content.
        const auto fillWithinRow = [&](const TextMark& mark) {
            if (byLayout || mark.foreground.isValid()) return false;
            const int start = segment->indexOf(std::max(mark.start, segment->bounds.start));
            const int end = segment->indexOf(std::min(mark.end, segment->bounds.end));
            const QTextLine line = segment->layout.lineForTextPosition(start);
            if (!line.isValid()) return false;
            // Trailing spaces are trimmed off the row, so a mark reaching into them, or past them
            // into the next row, goes to the layout.
            int contentEnd = line.textStart() + line.textLength();
            while (contentEnd > line.textStart() && segment->text[contentEnd - 1].isSpace())
                --contentEnd;
            if (end > contentEnd) return false;
            const qreal left = line.cursorToX(start);
            // Out to whole pixels, as the layout aligns the ranges it fills.
            painter.fillRect(QRectF(margin + left, segmentTop + line.y(),
                                    line.cursorToX(end) - left, line.height())
                                 .intersected(segmentRows)
                                 .toAlignedRect(),
                             mark.background);
            return true;
        };
        // Marks go in their list order. Once one needs the layout, every later one does too, so it
        // is still painted over the ones before it.
        for (const TextMark& mark : m_marks) {
            // Bar marks are places, not ranges, and are drawn after the text.
            if (mark.bar) continue;
            if (mark.end <= segment->bounds.start || mark.start >= segment->bounds.end) continue;
            if (fillWithinRow(mark)) continue;
            byLayout = true;
            QTextCharFormat format;
            format.setBackground(mark.background);
            if (mark.foreground.isValid()) format.setForeground(mark.foreground);
            range(mark.start, mark.end, format, formats);
        }
        // The selection is added last, so it is drawn over the marks, and only while the view has
        // the focus.
        if (focused && hasSelection()) range(selectionStart(), selectionEnd(), selected, formats);
        // The clip keeps drawing to this segment's rows in sight.
        segment->layout.draw(&painter, QPointF(margin, segmentTop), formats, segmentRows);
        for (const TextMark& mark : m_marks) {
            // A place: the end of a line belongs to its last segment.
            if (!mark.bar || mark.start < segment->bounds.start ||
                mark.start > segment->bounds.end ||
                (mark.start == segment->bounds.end && !segment->bounds.last))
                continue;
            // Not drawCursor: it inverts what is under it, whatever the colour.
            const int index = segment->indexOf(mark.start);
            // A position whose row the layout cannot find draws no bar.
            const QTextLine line = segment->layout.lineForTextPosition(index);
            if (!line.isValid()) continue;
            painter.fillRect(
                QRectF(margin + line.cursorToX(index) - 1, segmentTop + line.y(), 2, line.height()),
                mark.background);
        }
        // The caret at a segment's end belongs to the next segment, which starts there, unless
        // this is its line's last segment.
        const bool caretHere = m_caret >= segment->bounds.start && m_caret <= segment->bounds.end &&
                               (m_caret < segment->bounds.end || segment->bounds.last);
        if (focused && m_caretShown && !m_readOnly && caretHere) {
            int index = segment->indexOf(m_caret);
            if (segment->preeditAt == m_caret) index += m_preeditCursor;
            segment->layout.drawCursor(&painter, QPointF(margin, segmentTop), index, 1);
        }
        // The drop caret is drawn whether or not the view has the focus, with both of the
        // segment's ends counted as its own.
        if (m_dropCaret && *m_dropCaret >= segment->bounds.start &&
            *m_dropCaret <= segment->bounds.end)
            segment->layout.drawCursor(&painter, QPointF(margin, segmentTop),
                                       segment->indexOf(*m_dropCaret), 1);
        segment.reset();
    };
    // A row from a different segment flushes the one before it. The segment's top is worked out
    // back from the row's index, so its rows are drawn at the same place.
    forEachVisibleRow([&](const RowRef& row, int y) {
        const QRect rowRect(0, y, viewport()->width(), m_cache.rowHeight());
        if (!segment || segment->bounds.start != row.segment) {
            flush();
            segment = m_cache.segmentAt(row.segment);
            segmentTop = y - row.index * m_cache.rowHeight();
            segmentRows = QRect();
        }
        segmentRows |= rowRect;  // QTextLayout::draw takes its clip in the painter's coordinates
        return true;
    });
    flush();
    (void)event;
    // Rows newly laid out correct the scroll bar's estimate, once this paint is done.
    if (m_cache.layoutsBuilt() != m_refinedAt) {
        // Queued, so the refined estimate and any scroll bar update run after this paint, not
        // inside it; the counter skips this when no layout was built.
        m_refinedAt = m_cache.layoutsBuilt();
        QMetaObject::invokeMethod(this, &TextView::refineEstimate, Qt::QueuedConnection);
    }
}

// --- Focus and caret blinking ---

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Gaining focus shows the caret at once and starts it blinking.
    restartBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    // Stopping the timer leaves m_caretShown as it was; painting checks the focus anyway.
    viewport()->update();  // the selection hides; the marks stay
}

// Every restart shows the caret, and each blink half lasts half the flash time. A flash time of 0
// or less, or no focus, stops the blinking.
void TextView::restartBlink() {
    m_caretShown = true;
    const int interval = QApplication::cursorFlashTime() / 2;
    if (hasFocus() && interval > 0)
        m_blink.start(interval, this);
    else
        m_blink.stop();
}

void TextView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        // Only the rectangle cursorRect() gives is repainted, widened by 2 pixels on each side.
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
        return;
    }
    // This timer fires once: it is stopped on its first tick.
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

bool TextView::focusNextPrevChild(bool next) {
    // Returning false keeps Tab and Backtab out of focus changes, so they reach the view as key
    // presses.
    if (!m_tabChangesFocus) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool TextView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the view while it has the focus, before any shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Printable text without Ctrl or Alt counts as typing.
        const bool text = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                          !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (text || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
            key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
            key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt deliver the key to the view as a key press instead
            // of firing a shortcut.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

}  // namespace kestrune::ui
