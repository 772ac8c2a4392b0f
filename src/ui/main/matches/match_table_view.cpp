// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_table_view.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "match_order.h"
#include "match_table_model.h"
#include "uniform_rows.h"

namespace kestrune::ui {

namespace {

// Widths the columns start with, in pixels: number, line, column, text, then each group.
constexpr int start_widths[] = {64, 52, 44, 220};
// Width of every column after the four in start_widths, and the header's default section size, so
// group columns the model adds later also start at it.
constexpr int group_width = 120;

}  // namespace

MatchTableView::MatchTableView(QWidget* parent) : QAbstractItemView(parent) {
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    // The arrow starts on the number column, ascending, which is the order the model shows right
    // after setLines.
    m_header->setSortIndicator(number_column, Qt::AscendingOrder);
    m_header->setHighlightSections(false);
    m_header->setDefaultSectionSize(group_width);
    m_header->setMinimumSectionSize(24);
    // A resized column shifts every column to its right, so the horizontal range must be
    // recomputed, and every kept row image, drawn at the old widths, must be dropped.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        forgetRows();
    });
    // A moved, added or removed section changes which columns a row image holds or where they sit,
    // so the kept images no longer fit.
    connect(m_header, &QHeaderView::sectionMoved, this, &MatchTableView::forgetRows);
    connect(m_header, &QHeaderView::sectionCountChanged, this, &MatchTableView::forgetRows);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // Per-item scrolling makes the vertical scroll bar's value a row number, not pixels;
    // firstRowInSight, updateGeometries and scrollTo all rely on that.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

void MatchTableView::setModel(QAbstractItemModel* model) {
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    // Slots run in connection order, and the header was given the model first, so the header
    // handles the reset before restoreWidths runs. restoreWidths blocks the header's signals,
    // which is why forgetRows is connected to modelReset separately below.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &MatchTableView::keepWidths);
    connect(model, &QAbstractItemModel::modelReset, this, &MatchTableView::restoreWidths);
    // Rows drawn before show other data now.
    const auto forget = [this] { forgetRows(); };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::columnsInserted, this, forget);
    connect(model, &QAbstractItemModel::columnsRemoved, this, forget);
    // Sets the widths for a model that already has columns: a kept width where m_widths has one
    // for that column, a start width otherwise.
    restoreWidths();
}

// Widths are kept by logical column. After the reset, a column beyond the kept count, such as a
// new group, gets its start width instead.
void MatchTableView::keepWidths() {
    m_widths.clear();
    for (int column = 0; column < m_header->count(); ++column)
        m_widths.append(m_header->sectionSize(column));
}

void MatchTableView::restoreWidths() {
    const Qt::SortOrder order = m_header->sortIndicatorOrder();
    const int section = m_header->sortIndicatorSection();
    // With the header's signals blocked, the resizes do not each fire sectionResized and its
    // geometry update; a single updateGeometries follows at the end. The sort indicator read above
    // is set again afterwards, so the shown sort column and direction come through unchanged.
    const QSignalBlocker blocker(m_header);
    for (int column = 0; column < m_header->count(); ++column) {
        // For example, column 2 starts at 44 pixels and column 5 (the second group) at 120, unless
        // m_widths kept a width for it.
        int width = column < std::ssize(start_widths) ? start_widths[column] : group_width;
        if (column < m_widths.size()) width = m_widths[column];
        m_header->resizeSection(column, width);
    }
    m_header->setSortIndicator(section, order);
    updateGeometries();
}

int MatchTableView::rowHeight() const {
    // The row is four pixels taller than the font's line height. It is never below 1, because
    // rowsInSight, indexAt and rowsCovered divide by it.
    return std::max(fontMetrics().height() + 4, 1);
}

int MatchTableView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int MatchTableView::firstRowInSight() const {
    return verticalScrollBar()->value();
}

// A row only partly shown is not counted. For example, a 205-pixel viewport with 20-pixel rows
// gives 10.
int MatchTableView::rowsInSight() const {
    return std::max(viewport()->height() / rowHeight(), 1);
}

QRect MatchTableView::rowRect(int row) const {
    // The product is taken in 64 bits because row numbers run into the millions. For example, row
    // 5 with first row 3 and 20-pixel rows gives a top of 40.
    const qint64 top = static_cast<qint64>(row - firstRowInSight()) * rowHeight();
    // Rows far out of sight get a place far out of the viewport, without overflowing.
    const int clamped = static_cast<int>(std::clamp<qint64>(top, -(1 << 24), 1 << 24));
    return {0, clamped, viewport()->width(), rowHeight()};
}

QRect MatchTableView::visualRect(const QModelIndex& index) const {
    // An index under another parent is not laid out by this view and gets an empty rect.
    if (!index.isValid() || index.parent() != rootIndex()) return {};
    const QRect row = rowRect(index.row());
    // sectionViewportPosition already subtracts the horizontal scroll offset, so the rect is in
    // viewport coordinates.
    return {m_header->sectionViewportPosition(index.column()), row.top(),
            m_header->sectionSize(index.column()), row.height()};
}

QModelIndex MatchTableView::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
    // For example, y = 45 with 20-pixel rows and first row 100 gives row 102. A point right of the
    // last column gets column -1 and so no index.
    const qint64 row = firstRowInSight() + point.y() / rowHeight();
    const int column = m_header->logicalIndexAt(point.x());
    if (row >= rowCount() || column < 0) return {};
    return model()->index(static_cast<int>(row), column, rootIndex());
}

void MatchTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    // New rows are laid out on a zero timer after a reset; the scroll range must know them now.
    updateGeometries();
    const int row = index.row();
    const int first = firstRowInSight();
    const int sight = rowsInSight();
    // Starting from the current first row means that EnsureVisible does not scroll when the row is
    // already in sight.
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
    // The slider clamps the value to its range, so a negative target or one past the last full
    // page stops at the ends.
    verticalScrollBar()->setValue(target);
}

void MatchTableView::updateGeometries() {
    const int headerHeight = m_header->sizeHint().height();
    // The header sits in the top margin, directly above the viewport, and follows its width.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    QAbstractItemView::updateGeometries();
    const int sight = rowsInSight();
    // Scrolling stops once the last page is full. For example, 100 rows with 10 in sight give a
    // range of 0 to 90.
    verticalScrollBar()->setRange(0, std::max(rowCount() - sight, 0));
    verticalScrollBar()->setPageStep(sight);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    // The horizontal range is in pixels, over the header's total length, so the columns can scroll
    // past a narrow viewport.
    horizontalScrollBar()->setRange(0, std::max(m_header->length() - width, 0));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(20);
    m_header->setOffset(horizontalScrollBar()->value());
}

void MatchTableView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

// A vertical scroll changes only firstRowInSight, which paintEvent reads, so dy needs no handling.
// The whole viewport is repainted, mostly from kept row images.
void MatchTableView::scrollContentsBy(int dx, int) {
    if (dx != 0) m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

// The base class unites the place of every changed cell: when every row is dimmed at once, over
// millions of rows, that held the window for seconds. A change to more than one cell repaints
// the rows in sight instead (the rows drawn before are forgotten already).
void MatchTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    // A single-cell change goes to the base class, which repaints only that cell's rect.
    if (topLeft.isValid() && bottomRight.isValid() && topLeft != bottomRight) {
        viewport()->update();
        return;
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

int MatchTableView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int MatchTableView::verticalOffset() const {
    // The offset is in pixels and can exceed int, for example 200 million rows of 20 pixels, so it
    // is capped at the int maximum.
    const qint64 offset = static_cast<qint64>(firstRowInSight()) * rowHeight();
    return static_cast<int>(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

QModelIndex MatchTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    // Without rows there is nowhere to move, so the cursor becomes invalid.
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    const std::optional<int> next =
        UniformRows::movedRow(action, current.isValid() ? current.row() : -1, rows, rowsInSight());
    // Left and Right move to no other row, so the current index stays.
    if (!next) return current;
    return model()->index(*next, current.isValid() ? current.column() : 0, rootIndex());
}

void MatchTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    if (!model() || !selectionModel() || rowCount() == 0) return;
    const auto rows = UniformRows::rowsCovered(rect, firstRowInSight(), rowHeight(), rowCount());
    if (!rows) {
        // A rectangle below the last row still passes the flags with an empty selection, so a
        // Clear flag still clears the old selection.
        selectionModel()->select(QItemSelection(), flags);
        return;
    }
    // The selection spans whole rows, from column 0 to the last column, to match the SelectRows
    // behaviour.
    const int right = model()->columnCount(rootIndex()) - 1;
    selectionModel()->select(QItemSelection(model()->index(rows->first, 0, rootIndex()),
                                            model()->index(rows->second, right, rootIndex())),
                             flags | QItemSelectionModel::Rows);
}

QRegion MatchTableView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int first = firstRowInSight();
    // first + rowsInSight is one row past the whole rows, which lets a partly shown bottom row
    // repaint too.
    const int last = first + rowsInSight();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex()) continue;
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom) region += rowRect(top).united(rowRect(bottom));
    }
    return region;
}

void MatchTableView::paintEvent(QPaintEvent* event) {
    if (!model()) return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() && current.isValid();
    const int rows = rowCount();
    const int height = rowHeight();
    const int width = viewport()->width();
    const QRect exposed = event->rect();
    // The image is as wide as all the columns, not the viewport, so a horizontal scroll only
    // shifts it (it is drawn at -offset) and needs no redraw.
    const QSize size(std::max(m_header->length(), 1), height);
    const qreal ratio = devicePixelRatio();
    for (int row = firstRowInSight(), y = 0; row < rows && y < viewport()->height();
         ++row, y += height) {
        // Rows outside the exposed area are neither drawn nor looked up.
        if (!QRect(0, y, width, height).intersects(exposed)) continue;
        const QModelIndex first = model()->index(row, 0, rootIndex());
        const bool selected = selectionModel() && selectionModel()->isSelected(first);
        const bool focused = focus && row == current.row();
        // Images are keyed by the match number, not the row. A model without the role falls back
        // to the row number.
        const QVariant match = first.data(match_number_role);
        const RowImages::Look look{
            match.isValid() ? match.toULongLong() : static_cast<std::size_t>(row), selected,
            focused};
        // The lambda runs only when no image is kept for this look at this size, so drawing
        // happens once per row look.
        const QPixmap& image = m_rows.image(look, size, ratio, [&](QPixmap& into) {
            into.fill(viewport()->palette().color(viewport()->backgroundRole()));
            QPainter rowPainter(&into);
            drawRow(rowPainter, base, row, selected, focused);
        });
        painter.drawPixmap(-m_header->offset(), y, image);
    }
    // Unused images are dropped only above three pages plus eight, so scrolling back a little
    // reuses what was drawn.
    m_rows.trim(3 * rowsInSight() + 8);
}

void MatchTableView::drawRow(QPainter& painter, const QStyleOptionViewItem& base, int row,
                             bool selected, bool focused) const {
    const QColor grid = palette().color(QPalette::Midlight);
    const int height = rowHeight();
    // Columns are walked in visual order, so moved columns draw where the header shows them.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (column < 0 || m_header->isSectionHidden(column)) continue;
        const QModelIndex index = model()->index(row, column, rootIndex());
        QStyleOptionViewItem option = base;
        option.rect =
            QRect(m_header->sectionPosition(column), 0, m_header->sectionSize(column), height);
        option.state.setFlag(QStyle::State_Selected, selected);
        option.state.setFlag(QStyle::State_HasFocus, focused);
        itemDelegateForIndex(index)->paint(&painter, option, index);
        painter.setPen(grid);
        // A grid line is drawn on each cell's right edge.
        painter.drawLine(option.rect.topRight(), option.rect.bottomRight());
    }
}

void MatchTableView::forgetRows() {
    // Every kept image is dropped and the viewport repainted, so each row is drawn again at its
    // next paint.
    m_rows.clear();
    viewport()->update();
}

void MatchTableView::changeEvent(QEvent* event) {
    QAbstractItemView::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        // Fonts, palettes, style, window activation, enabled state and direction all change how
        // every row is drawn, so no kept image is still right.
        case QEvent::ActivationChange:
        case QEvent::EnabledChange:
        case QEvent::LayoutDirectionChange:
            forgetRows();
            break;
        default:
            break;
    }
}

void MatchTableView::focusInEvent(QFocusEvent* event) {
    forgetRows();  // the selection's colours follow the focus
    QAbstractItemView::focusInEvent(event);
}

void MatchTableView::focusOutEvent(QFocusEvent* event) {
    // Losing focus changes the selection's colours, as gaining it does.
    forgetRows();
    QAbstractItemView::focusOutEvent(event);
}

}  // namespace kestrune::ui
