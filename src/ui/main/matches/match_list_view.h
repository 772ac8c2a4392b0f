// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

namespace kestrune::ui {

/// The match list: a list view whose lines all have one height, laid out by arithmetic. A
/// QListView stores a place for every line and walks all of them whenever the list changes,
/// which took seconds and a gigabyte for tens of millions of matches; this one touches only
/// the lines in sight, so a list of any length costs the same. It scrolls by lines.
class MatchListView : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchListView)

public:
    explicit MatchListView(QWidget* parent = nullptr);

    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] QModelIndex moveCursor(CursorAction action,
                                         Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;

private:
    [[nodiscard]] int lineHeight() const;
    [[nodiscard]] int lineCount() const;
    [[nodiscard]] int firstLineInSight() const;
    /// Lines that fit whole in the viewport, at least one.
    [[nodiscard]] int linesInSight() const;
    [[nodiscard]] QRect lineRect(int row) const;
};

}  // namespace kestrune::ui
