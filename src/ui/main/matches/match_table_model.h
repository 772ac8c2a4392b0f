// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/match_lines.h>

#include <QAbstractTableModel>
#include <QColor>
#include <cstddef>
#include <memory>

#include "match_order.h"

namespace kestrune::ui {

/// The role that gives the match (from 0) a row of the match list or the match table shows.
inline constexpr int match_number_role = Qt::UserRole;

/// The workbench's match table: number, line, column, text and one column per capture group
/// (named groups by name), drawn on demand from the run's lines. It stores nothing per row but,
/// while sorted or filtered, one list of the match numbers it shows. The compact match list is a
/// view of this model too (MatchListModel): every match in number order, by its text column.
class MatchTableModel : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchTableModel)

public:
    /// Longest part of a text that is drawn, in bytes.
    static constexpr std::size_t shown_bytes = 1000;
    /// Colour of dimmed rows, of blank texts' markers and of groups that took no part.
    static constexpr QColor dimColour{150, 150, 150};

    explicit MatchTableModel(QObject* parent = nullptr);

    /// New lines, every row in number order; linesChanged() follows the reset.
    void setLines(const search::match_lines& lines);
    [[nodiscard]] const search::match_lines& lines() const { return m_lines; }
    /// Shows the rows of `order` (null: every row in number order), an order computed for
    /// `lines`; an order of other lines is not taken.
    bool setOrder(const search::match_lines& lines, std::shared_ptr<const row_order> order);
    /// Draws every row dimmed while they belong to a pattern other than the one typed.
    void setDimmed(bool dimmed);
    [[nodiscard]] bool dimmed() const { return m_dimmed; }

    /// The match (from 0) shown in `row`.
    [[nodiscard]] std::size_t matchAt(int row) const;
    /// The row showing `match`; -1 when the filter leaves it out.
    [[nodiscard]] int rowOf(std::size_t match) const;
    /// Every match of the run, shown or not.
    [[nodiscard]] std::size_t matchCount() const { return m_lines.size(); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    /// What `column` of match `match` (from 0, shown or not) holds in `role`.
    [[nodiscard]] QVariant matchData(std::size_t match, int column, int role) const;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

signals:
    void dimmedChanged(bool dimmed);
    /// New lines are about to come, and have come: unlike a reset, a new sort or filter sends
    /// neither.
    void linesAboutToChange();
    void linesChanged();

private:
    [[nodiscard]] QVariant display(std::size_t match, int column) const;
    void updateCounts();

    search::match_lines m_lines;
    std::shared_ptr<const row_order> m_order;  ///< null: every match in number order
    int m_rowCount = 0;
    int m_groupCount = 0;
    bool m_dimmed = false;
};

/// True when `a` and `b` are the lines of one run.
[[nodiscard]] bool sameRun(const search::match_lines& a, const search::match_lines& b);

}  // namespace kestrune::ui
