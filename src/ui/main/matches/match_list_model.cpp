// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_list_model.h"

#include <presenter/match_details.h>
#include <search/text_positions.h>

#include <QBrush>
#include <QFontMetrics>
#include <limits>

namespace kestrune::ui {

namespace {

QString displayed(std::string_view line) {
    return QString::fromStdString(presenter::one_line(line, MatchListModel::shown_bytes));
}

}  // namespace

MatchListModel::MatchListModel(QObject* parent) : QAbstractListModel(parent) {}

void MatchListModel::clear() {
    beginResetModel();
    m_lines = {};
    updateRowCount();
    endResetModel();
}

void MatchListModel::setLines(const search::match_lines& lines) {
    beginResetModel();
    m_lines = lines;
    updateRowCount();
    endResetModel();
    setDimmed(false);
}

void MatchListModel::setDimmed(bool dimmed) {
    if (dimmed == m_dimmed) return;
    m_dimmed = dimmed;
    if (m_rowCount > 0) emit dataChanged(index(0), index(m_rowCount - 1), {Qt::ForegroundRole});
    emit dimmedChanged(dimmed);
}

int MatchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

void MatchListModel::updateRowCount() {
    const std::size_t rows = m_lines.size();
    m_rowCount = static_cast<int>(std::min<std::size_t>(rows, std::numeric_limits<int>::max()));
}

std::string_view MatchListModel::lineBytes(int row) const {
    if (row < 0) return {};
    const auto index = static_cast<std::size_t>(row);
    return index < m_lines.size() ? m_lines.line(index) : std::string_view();
}

QVariant MatchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return displayed(lineBytes(index.row()));
    // The markers a blank match shows as are drawn dimmer than matched text.
    if (role == Qt::ForegroundRole && (m_dimmed || presenter::is_blank(lineBytes(index.row()))))
        return QBrush(dimColour);
    return {};
}

QString MatchListModel::lineText(int row) const {
    const std::string_view bytes = lineBytes(row);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::optional<text_span> MatchListModel::matchSpan(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_lines.size()) return std::nullopt;
    const search::match_record& whole = m_lines.whole(static_cast<std::size_t>(row));
    if (!whole.matched()) return std::nullopt;
    const std::string_view text = m_lines.text();
    const auto offset = static_cast<std::size_t>(whole.offset);
    // Count the start once from the beginning, and the length only over the match itself.
    const std::size_t start = search::utf16_position(text, offset);
    const std::size_t length = search::utf16_length(
        text.substr(std::min(offset, text.size()), static_cast<std::size_t>(whole.length)));
    return text_span{static_cast<qsizetype>(start), static_cast<qsizetype>(start + length)};
}

QSize MatchLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(QFontMetrics(option.font).height() + 1);
    return size;
}

}  // namespace kestrune::ui
