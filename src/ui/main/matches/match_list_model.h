// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/match_lines.h>

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

#include "match_table_model.h"

namespace kestrune::ui {

/// The match list's lines: the text column of the match model (MatchTableModel), every match in
/// number order whatever order the table shows. It holds nothing of its own, per line or else: a
/// line is drawn on demand from the run's lines. A line break inside a match shows as "↵", and a
/// match that is empty or blank shows dim markers ("（空）", "·" for a space, "→" for a tab);
/// lineText() gives the real text. New lines reset it; a new sort or filter of the table does not.
class MatchListModel : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchListModel)

public:
    /// Longest part of a line that is drawn, in bytes; the full line is still copied.
    static constexpr std::size_t shown_bytes = MatchTableModel::shown_bytes;
    /// Colour of dimmed lines and of the markers of blank matches.
    static constexpr QColor dimColour = MatchTableModel::dimColour;

    explicit MatchListModel(MatchTableModel& matches, QObject* parent = nullptr);

    /// The model whose matches this lists.
    [[nodiscard]] MatchTableModel& matches() const { return m_matches; }
    /// New lines, not dimmed (the match model's, for the table too).
    void setLines(const search::match_lines& lines);
    /// Draws every line dimmed while they belong to a pattern other than the one typed.
    void setDimmed(bool dimmed);
    [[nodiscard]] bool dimmed() const { return m_matches.dimmed(); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    /// The lines of the last run.
    [[nodiscard]] const search::match_lines& lines() const { return m_matches.lines(); }
    /// The real text of `row`: the empty text for a row that does not exist.
    [[nodiscard]] QString lineText(int row) const;

signals:
    void dimmedChanged(bool dimmed);

private:
    MatchTableModel& m_matches;
};

/// Draws list lines one pixel taller than the font's standard line height.
class MatchLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchLineDelegate)

public:
    explicit MatchLineDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;
};

}  // namespace kestrune::ui
