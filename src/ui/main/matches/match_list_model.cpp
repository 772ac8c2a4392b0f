// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_list_model.h"

#include <QFontMetrics>
#include <algorithm>
#include <limits>

namespace kestrune::ui {

// Presents the matches of a MatchTableModel as a one-column list and forwards row counts, display
// data and dimming to it. The list resets only around the table's line changes. Each row's data is
// the table's text column in the requested role, while lineText reads a line's raw bytes as UTF-8.
// MatchLineDelegate fixes the row height at the font's line height plus one pixel.
MatchListModel::MatchListModel(MatchTableModel& matches, QObject* parent)
    : QAbstractListModel(parent), m_matches(matches) {
    // New lines reset the list; the table's own resets (a filter) leave it and its pick alone.
    connect(&matches, &MatchTableModel::linesAboutToChange, this, &MatchListModel::beginResetModel);
    connect(&matches, &MatchTableModel::linesChanged, this, &MatchListModel::endResetModel);
    // Dimming changes the colour of every row, so a single dataChanged covers the whole list for
    // ForegroundRole only before the signal is passed on.
    connect(&matches, &MatchTableModel::dimmedChanged, this, [this](bool dimmed) {
        const int rows = rowCount();
        if (rows > 0) emit dataChanged(index(0), index(rows - 1), {Qt::ForegroundRole});
        emit dimmedChanged(dimmed);
    });
}

void MatchListModel::setLines(const search::match_lines& lines) {
    m_matches.setLines(lines);
    m_matches.setDimmed(false);
}

void MatchListModel::setDimmed(bool dimmed) {
    m_matches.setDimmed(dimmed);
}

int MatchListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Clamped to int, so a run with more matches than that shows only the first
    // std::numeric_limits<int>::max() of them.
    return static_cast<int>(
        std::min<std::size_t>(m_matches.matchCount(), std::numeric_limits<int>::max()));
}

QVariant MatchListModel::data(const QModelIndex& index, int role) const {
    // Rows past the clamped count and invalid indexes give an empty variant.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ForegroundRole:
        case match_number_role:
            // The row is handed to matchData as a match index, together with the table's text
            // column and the same role.
            return m_matches.matchData(static_cast<std::size_t>(index.row()), text_column, role);
        default:
            return {};
    }
}

QString MatchListModel::lineText(int row) const {
    // Checked against the run's lines, so a negative or missing row gives the empty text.
    if (row < 0 || static_cast<std::size_t>(row) >= lines().size()) return {};
    const std::string_view bytes = lines().line(static_cast<std::size_t>(row));
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QSize MatchLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width is still the base delegate's.
    size.setHeight(QFontMetrics(option.font).height() + 1);
    return size;
}

}  // namespace kestrune::ui
