// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_table_model.h"

#include <presenter/match_details.h>
#include <text/text_positions.h>

#include <QBrush>
#include <algorithm>
#include <limits>

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

QString shown(std::string_view text) {
    return QString::fromStdString(presenter::one_line(text, MatchTableModel::shown_bytes));
}

// Qt counts rows in int; longer lists show as INT_MAX rows, so 3,000,000,000 becomes
// 2,147,483,647.
int clampedRows(std::size_t rows) {
    return static_cast<int>(std::min<std::size_t>(rows, std::numeric_limits<int>::max()));
}

}  // namespace

// Lines count as one run only by identity: the same shared text and, when there are matches, the
// very same results object; equal contents in another object are a different run.
bool sameRun(const search::match_lines& a, const search::match_lines& b) {
    if (a.size() != b.size() || a.shared_text() != b.shared_text()) return false;
    return a.size() == 0 || &a.results() == &b.results();
}

MatchTableModel::MatchTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void MatchTableModel::setLines(const search::match_lines& lines) {
    emit linesAboutToChange();
    beginResetModel();
    m_lines = lines;
    // New lines drop the order, so rows stand in number order until setOrder gives one for these
    // lines; linesChanged afterwards lets MatchTable start that.
    m_order.reset();
    updateCounts();
    endResetModel();
    emit linesChanged();
}

bool MatchTableModel::setOrder(const search::match_lines& lines,
                               std::shared_ptr<const row_order> order) {
    // An order worked out for other lines is refused with false, so a stale worker result is never
    // shown.
    if (!sameRun(lines, m_lines)) return false;
    // Same pointer, or both null: nothing changes.
    if (m_order == order) return true;
    const std::size_t rows = order ? order->size() : m_lines.size();
    if (clampedRows(rows) == m_rowCount) {
        // The same rows in another order: the view keeps its columns and scroll place.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        m_order = std::move(order);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        // A different row count, as a filter brings, needs a reset since rows appear or vanish.
        beginResetModel();
        m_order = std::move(order);
        updateCounts();
        endResetModel();
    }
    return true;
}

void MatchTableModel::updateCounts() {
    m_rowCount = clampedRows(m_order ? m_order->size() : m_lines.size());
    // Record 0 of a match is the whole match, so the groups are the records after it; with no
    // matches the results are not consulted and there are no group columns.
    m_groupCount =
        m_lines.size() > 0 ? static_cast<int>(m_lines.results().records_per_match()) - 1 : 0;
}

void MatchTableModel::setDimmed(bool dimmed) {
    if (dimmed == m_dimmed) return;
    m_dimmed = dimmed;
    // With no rows index(-1, …) would be invalid, so no dataChanged is sent; dimmedChanged is sent
    // either way.
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
    emit dimmedChanged(dimmed);
}

std::size_t MatchTableModel::matchAt(int row) const {
    const auto at = static_cast<std::size_t>(row);
    // No range check: callers keep row within rowCount, as data() and MatchTable::pickRow do.
    return m_order ? (*m_order)[at] : at;
}

int MatchTableModel::rowOf(std::size_t match) const {
    if (match >= m_lines.size()) return -1;
    if (!m_order)
        return match < static_cast<std::size_t>(m_rowCount) ? static_cast<int>(match) : -1;
    // With an order the match is found by a linear search, and -1 means the filter leaves it out.
    const auto found = std::find(m_order->begin(), m_order->end(), match);
    if (found == m_order->end()) return -1;
    return clampedRows(static_cast<std::size_t>(found - m_order->begin()));
}

int MatchTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int MatchTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : first_group + m_groupCount;
}

QVariant MatchTableModel::display(std::size_t match, int column) const {
    const search::match_record& whole = m_lines.whole(match);
    switch (column) {
        case number_column:
            // Match numbers are shown from 1, while match_number_role gives them from 0.
            return qulonglong(match + 1);
        case line_column:
        case column_column: {
            // Line and column need the text's line index; without it these cells stay empty.
            if (!m_lines.index()) return {};
            const text::line_column place =
                m_lines.index()->line_column_of(static_cast<std::size_t>(whole.offset));
            return qulonglong(column == line_column ? place.line : place.column);
        }
        case text_column:
            return shown(m_lines.line(match));
        default: {
            // Column first_group shows record 1, the first group: with first_group 4, column 5
            // shows record 2.
            const auto group = static_cast<std::size_t>(column - first_group + 1);
            const search::match_record& record = m_lines.results().match(match)[group];
            if (!record.matched()) return u"未参与"_s;
            const std::string_view text = m_lines.text();
            // The offset is clamped to the text so substr cannot throw; substr itself trims a
            // length that runs past the end.
            const std::size_t start =
                std::min(static_cast<std::size_t>(record.offset), text.size());
            return shown(text.substr(start, static_cast<std::size_t>(record.length)));
        }
    }
}

QVariant MatchTableModel::data(const QModelIndex& index, int role) const {
    // Bounds are checked here before matchAt, which checks none.
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= columnCount()) return {};
    return matchData(matchAt(index.row()), index.column(), role);
}

QVariant MatchTableModel::matchData(std::size_t match, int column, int role) const {
    if (match >= m_lines.size() || column < 0 || column >= columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return display(match, column);
        case match_number_role:
            return qulonglong(match);
        case Qt::TextAlignmentRole:
            // Number, line and column, the columns before text_column, align right.
            if (column < text_column) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole: {
            // A dimmed table greys every cell; otherwise only a blank text cell, a group that took
            // no part, or a blank group text is greyed.
            if (m_dimmed) return QBrush(dimColour);
            if (column == text_column && presenter::is_blank(m_lines.line(match)))
                return QBrush(dimColour);
            if (column >= first_group) {
                const auto group = static_cast<std::size_t>(column - first_group + 1);
                const search::match_record& record = m_lines.results().match(match)[group];
                if (!record.matched()) return QBrush(dimColour);
                const std::string_view text = m_lines.text();
                const std::size_t start =
                    std::min(static_cast<std::size_t>(record.offset), text.size());
                if (presenter::is_blank(
                        text.substr(start, static_cast<std::size_t>(record.length))))
                    return QBrush(dimColour);
            }
            return {};
        }
        default:
            return {};
    }
}

QVariant MatchTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case number_column:
            return u"序号"_s;
        case line_column:
            return u"行"_s;
        case column_column:
            return u"列"_s;
        case text_column:
            return u"文本"_s;
        default: {
            const auto group = static_cast<std::size_t>(section - first_group + 1);
            // Sections past the last group, or any group section while there are no matches, get
            // no header.
            if (section < first_group || m_lines.size() == 0 ||
                group >= m_lines.results().records_per_match())
                return {};
            const std::string_view name = m_lines.results().group_name(group);
            if (!name.empty()) return QString::fromUtf8(name.data(), std::ssize(name));
            // An unnamed group is headed by its number from 1.
            return u"组 %1"_s.arg(group);
        }
    }
}

}  // namespace kestrune::ui
