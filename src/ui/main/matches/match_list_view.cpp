// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_list_view.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "uniform_rows.h"

namespace kestrune::ui {

// Lists any number of equal-height rows without laying them out. The vertical scroll bar's value
// is the first row in sight, and every geometry question (a row's rectangle, the row at a point,
// the offset, a selection's region) is worked out from that value and lineHeight. updateGeometries
// sets the scroll range from the row count and the rows that fit, and scrollTo runs it first so
// that rows just received can be reached. Painting walks only the rows in sight and has the
// delegate draw each one. Keyboard moves and rubber-band selection are worked out by UniformRows.
MatchListView::MatchListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
}

// Every row is taken to be as tall as the first row's size hint. With no rows the height falls
// back to the font height plus one, and it is never zero because linesInSight and indexAt divide
// by it.
int MatchListView::lineHeight() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first =
        model() && lineCount() > 0 ? model()->index(0, 0, rootIndex()) : QModelIndex();
    const int height = first.isValid()
                           ? itemDelegateForIndex(first)->sizeHint(option, first).height()
                           : fontMetrics().height() + 1;
    return std::max(height, 1);
}

int MatchListView::lineCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int MatchListView::firstLineInSight() const {
    // With ScrollPerItem the scroll value counts rows, not pixels.
    return verticalScrollBar()->value();
}

int MatchListView::linesInSight() const {
    // Only whole rows count, at least one: a 100-pixel viewport with 16-pixel rows holds 6.
    return std::max(viewport()->height() / lineHeight(), 1);
}

QRect MatchListView::lineRect(int row) const {
    // The product is taken in qint64, since row 200,000,000 at 16 pixels would overflow int.
    const qint64 top = static_cast<qint64>(row - firstLineInSight()) * lineHeight();
    // Lines far out of sight get a place far out of the viewport, without overflowing.
    const int clamped = static_cast<int>(std::clamp<qint64>(top, -(1 << 24), 1 << 24));
    return {0, clamped, viewport()->width(), lineHeight()};
}

QRect MatchListView::visualRect(const QModelIndex& index) const {
    // Only top-level rows in column 0 have a place.
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0) return {};
    return lineRect(index.row());
}

QModelIndex MatchListView::indexAt(const QPoint& point) const {
    // Points to the left, to the right or above the viewport hit nothing. Example: y 45 with
    // 16-pixel rows and top row 100 gives row 102; a row past the end gives an invalid index.
    if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
    const qint64 row = firstLineInSight() + point.y() / lineHeight();
    if (row >= lineCount()) return {};
    return model()->index(static_cast<int>(row), 0, rootIndex());
}

void MatchListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    // New lines are laid out on a zero timer after a reset; the scroll range must know them now.
    updateGeometries();
    const int row = index.row();
    const int first = firstLineInSight();
    const int sight = linesInSight();
    // Starts from the current top, so EnsureVisible leaves a row already in sight where it is.
    // Example: top 10, 20 rows in sight and row 35 give a target of 16.
    int target = first;
    switch (hint) {
        case EnsureVisible:
            if (row < first)
                target = row;
            else if (row >= first + sight)
                target = row - sight + 1;
            break;
        case PositionAtTop:
            target = row;
            break;
        case PositionAtBottom:
            target = row - sight + 1;
            break;
        case PositionAtCenter:
            target = row - sight / 2;
            break;
    }
    // Targets below zero or past the range, such as PositionAtBottom near the start gives, are
    // clamped by the scroll bar.
    verticalScrollBar()->setValue(target);
}

void MatchListView::doItemsLayout() {
    // No walk over the lines: only the scroll bar follows the number of lines.
    QAbstractItemView::doItemsLayout();
}

void MatchListView::updateGeometries() {
    QAbstractItemView::updateGeometries();
    const int lines = lineCount();
    const int sight = linesInSight();
    // The top row can reach lines - sight, so the last row sits at the bottom. Example: 100 lines
    // with 20 in sight give 0 to 80; fewer lines than fit leave the range at 0.
    verticalScrollBar()->setRange(0, std::max(lines - sight, 0));
    verticalScrollBar()->setPageStep(sight);
    verticalScrollBar()->setSingleStep(1);
    // No horizontal scrolling: rows always span the viewport's width.
    horizontalScrollBar()->setRange(0, 0);
}

void MatchListView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // A new viewport height changes how many rows fit, and with it the range and the page step.
    updateGeometries();
}

void MatchListView::scrollContentsBy(int, int) {
    // Nothing is shifted; the whole viewport is repainted from the new top row.
    viewport()->update();
}

int MatchListView::horizontalOffset() const {
    return 0;
}

int MatchListView::verticalOffset() const {
    const qint64 offset = static_cast<qint64>(firstLineInSight()) * lineHeight();
    // Capped at the int maximum for runs whose total pixel height exceeds it.
    return static_cast<int>(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

QModelIndex MatchListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int lines = lineCount();
    if (lines == 0) return {};
    const QModelIndex current = currentIndex();
    // -1 stands for no current row. When UniformRows yields no row, the current index is returned
    // and nothing moves.
    const std::optional<int> next = UniformRows::movedRow(
        action, current.isValid() ? current.row() : -1, lines, linesInSight());
    return next ? model()->index(*next, 0, rootIndex()) : current;
}

void MatchListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    if (!model() || !selectionModel() || lineCount() == 0) return;
    const auto rows = UniformRows::rowsCovered(rect, firstLineInSight(), lineHeight(), lineCount());
    if (!rows) {
        // An empty selection is still passed with the flags, so a clearing flag still deselects.
        selectionModel()->select(QItemSelection(), flags);
        return;
    }
    selectionModel()->select(QItemSelection(model()->index(rows->first, 0, rootIndex()),
                                            model()->index(rows->second, 0, rootIndex())),
                             flags);
}

QRegion MatchListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int first = firstLineInSight();
    // last is one beyond the whole rows in sight, so a partly visible bottom row is included;
    // ranges wholly out of sight add nothing.
    const int last = first + linesInSight();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex()) continue;
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        // The union of the top and bottom rectangles covers every row between them.
        if (top <= bottom) region += lineRect(top).united(lineRect(bottom));
    }
    return region;
}

void MatchListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // Added rows change the scroll range.
    updateGeometries();
}

void MatchListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

// A change to many lines (all of them dimmed at once) repaints the lines in sight. The base
// class asks the place of every changed line, one delegate size hint each: over a million
// lines that held the window for a second.
void MatchListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
    // Only spans of more than one row take the shortcut and ignore roles; a single row goes
    // through the base class.
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.row() != bottomRight.row()) {
        const QRegion changed =
            visualRegionForSelection(QItemSelection(topLeft.siblingAtColumn(0), bottomRight));
        viewport()->update(changed);
        return;
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void MatchListView::paintEvent(QPaintEvent* event) {
    if (!model()) return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() && current.isValid();
    // Hover is taken from the cursor's current place, and only while the mouse is over the
    // viewport.
    const QModelIndex hovered = viewport()->underMouse()
                                    ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                    : QModelIndex();
    const int lines = lineCount();
    const int height = lineHeight();
    const QRect exposed = event->rect();
    // Rows are drawn from the top until the rows run out or the viewport's bottom is passed, so a
    // partial last row is painted too.
    for (int row = firstLineInSight(), y = 0; row < lines && y < viewport()->height();
         ++row, y += height) {
        const QRect rect(0, y, viewport()->width(), height);
        // Rows outside the exposed rectangle are skipped.
        if (!rect.intersects(exposed)) continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem option = base;
        option.rect = rect;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        // A row the model does not enable is drawn with the disabled colour group.
        if ((model()->flags(index) & Qt::ItemIsEnabled) == 0) {
            option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        if (focus && index == current) option.state |= QStyle::State_HasFocus;
        // setFlag sets or clears hover on each row, so only the hovered row shows it.
        option.state.setFlag(QStyle::State_MouseOver, index == hovered);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

}  // namespace kestrune::ui
