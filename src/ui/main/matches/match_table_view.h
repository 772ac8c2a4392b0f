// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QList>

#include "row_images.h"

class QHeaderView;

namespace kestrune::ui {

/// The match table's view: rows of one height laid out by arithmetic, as the match list lays out
/// its lines. A QTableView keeps a section for every row in its vertical header and walks them
/// when the rows change; this view touches only the rows in sight, so a table of millions of
/// rows costs what a short one does. It scrolls by rows; the columns sit in a header above.
class MatchTableView : public QAbstractItemView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchTableView)

public:
    explicit MatchTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    [[nodiscard]] QHeaderView* header() const { return m_header; }
    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    /// Height of one row, in pixels.
    [[nodiscard]] int rowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex&) const override { return false; }
    [[nodiscard]] QModelIndex moveCursor(CursorAction action,
                                         Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] int firstRowInSight() const;
    /// Rows that fit whole in the viewport, at least one.
    [[nodiscard]] int rowsInSight() const;
    [[nodiscard]] QRect rowRect(int row) const;
    void keepWidths();
    void restoreWidths();
    /// Draws `row` whole, every column, with the row's left edge at x = 0.
    void drawRow(QPainter& painter, const QStyleOptionViewItem& base, int row, bool selected,
                 bool focused) const;
    void forgetRows();

    QHeaderView* m_header;
    QList<int> m_widths;  ///< the columns' widths across a reset of the model
    RowImages m_rows;     ///< rows drawn, kept until the rows' looks change
};

}  // namespace kestrune::ui
