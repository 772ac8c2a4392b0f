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
#include "uniform_rows.h"

namespace kestrune::ui {

namespace {

// Widths the columns start with, in pixels: number, line, column, text, then each group.
constexpr int start_widths[] = {64, 52, 44, 220};
constexpr int group_width = 120;

}  // namespace

MatchTableView::MatchTableView(QWidget* parent) : QAbstractItemView(parent) {
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(number_column, Qt::AscendingOrder);
    m_header->setHighlightSections(false);
    m_header->setDefaultSectionSize(group_width);
    m_header->setMinimumSectionSize(24);
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

void MatchTableView::setModel(QAbstractItemModel* model) {
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &MatchTableView::keepWidths);
    connect(model, &QAbstractItemModel::modelReset, this, &MatchTableView::restoreWidths);
    restoreWidths();
}

void MatchTableView::keepWidths() {
    m_widths.clear();
    for (int column = 0; column < m_header->count(); ++column)
        m_widths.append(m_header->sectionSize(column));
}

void MatchTableView::restoreWidths() {
    const Qt::SortOrder order = m_header->sortIndicatorOrder();
    const int section = m_header->sortIndicatorSection();
    const QSignalBlocker blocker(m_header);
    for (int column = 0; column < m_header->count(); ++column) {
        int width = column < std::ssize(start_widths) ? start_widths[column] : group_width;
        if (column < m_widths.size()) width = m_widths[column];
        m_header->resizeSection(column, width);
    }
    m_header->setSortIndicator(section, order);
    updateGeometries();
}

int MatchTableView::rowHeight() const {
    return std::max(fontMetrics().height() + 4, 1);
}

int MatchTableView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int MatchTableView::firstRowInSight() const {
    return verticalScrollBar()->value();
}

int MatchTableView::rowsInSight() const {
    return std::max(viewport()->height() / rowHeight(), 1);
}

QRect MatchTableView::rowRect(int row) const {
    const qint64 top = static_cast<qint64>(row - firstRowInSight()) * rowHeight();
    // Rows far out of sight get a place far out of the viewport, without overflowing.
    const int clamped = static_cast<int>(std::clamp<qint64>(top, -(1 << 24), 1 << 24));
    return {0, clamped, viewport()->width(), rowHeight()};
}

QRect MatchTableView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex()) return {};
    const QRect row = rowRect(index.row());
    return {m_header->sectionViewportPosition(index.column()), row.top(),
            m_header->sectionSize(index.column()), row.height()};
}

QModelIndex MatchTableView::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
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
    verticalScrollBar()->setValue(target);
}

void MatchTableView::updateGeometries() {
    const int headerHeight = m_header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    QAbstractItemView::updateGeometries();
    const int sight = rowsInSight();
    verticalScrollBar()->setRange(0, std::max(rowCount() - sight, 0));
    verticalScrollBar()->setPageStep(sight);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(m_header->length() - width, 0));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(20);
    m_header->setOffset(horizontalScrollBar()->value());
}

void MatchTableView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void MatchTableView::scrollContentsBy(int dx, int) {
    if (dx != 0) m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

int MatchTableView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int MatchTableView::verticalOffset() const {
    const qint64 offset = static_cast<qint64>(firstRowInSight()) * rowHeight();
    return static_cast<int>(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

QModelIndex MatchTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    const std::optional<int> next =
        UniformRows::movedRow(action, current.isValid() ? current.row() : -1, rows, rowsInSight());
    if (!next) return current;
    return model()->index(*next, current.isValid() ? current.column() : 0, rootIndex());
}

void MatchTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    if (!model() || !selectionModel() || rowCount() == 0) return;
    const auto rows = UniformRows::rowsCovered(rect, firstRowInSight(), rowHeight(), rowCount());
    if (!rows) {
        selectionModel()->select(QItemSelection(), flags);
        return;
    }
    const int right = model()->columnCount(rootIndex()) - 1;
    selectionModel()->select(QItemSelection(model()->index(rows->first, 0, rootIndex()),
                                            model()->index(rows->second, right, rootIndex())),
                             flags | QItemSelectionModel::Rows);
}

QRegion MatchTableView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int first = firstRowInSight();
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
    const int firstVisual = std::max(m_header->visualIndexAt(0), 0);
    int lastVisual = m_header->visualIndexAt(width - 1);
    if (lastVisual < 0) lastVisual = m_header->count() - 1;
    const QColor grid = palette().color(QPalette::Midlight);
    for (int row = firstRowInSight(), y = 0; row < rows && y < viewport()->height();
         ++row, y += height) {
        if (!QRect(0, y, width, height).intersects(exposed)) continue;
        const bool selected =
            selectionModel() && selectionModel()->isSelected(model()->index(row, 0, rootIndex()));
        for (int visual = firstVisual; visual <= lastVisual; ++visual) {
            const int column = m_header->logicalIndex(visual);
            if (column < 0 || m_header->isSectionHidden(column)) continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            QStyleOptionViewItem option = base;
            option.rect = QRect(m_header->sectionViewportPosition(column), y,
                                m_header->sectionSize(column), height);
            option.state.setFlag(QStyle::State_Selected, selected);
            option.state.setFlag(QStyle::State_HasFocus, focus && row == current.row());
            itemDelegateForIndex(index)->paint(&painter, option, index);
            painter.setPen(grid);
            painter.drawLine(option.rect.topRight(), option.rect.bottomRight());
        }
    }
}

}  // namespace kestrune::ui
