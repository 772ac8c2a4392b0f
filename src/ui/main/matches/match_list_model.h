// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/match_lines.h>

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <optional>
#include <string>

namespace kestrune::ui {

/// Start and end of a match as positions in the text box (UTF-16 units).
struct text_span {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const text_span&, const text_span&) = default;
};

/// The match list's lines, drawn on demand from the kept lines of the last run: nothing is
/// stored per line. A line break inside a match shows as "↵", and a match that is empty or blank
/// shows dim markers ("（空）", "·" for a space, "→" for a tab); lineText() gives the real text.
class MatchListModel : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchListModel)

public:
    /// Longest part of a line that is drawn, in bytes; the full line is still copied.
    static constexpr std::size_t shown_bytes = 1000;

    explicit MatchListModel(QObject* parent = nullptr);

    void clear();
    /// New lines, not dimmed.
    void setLines(const search::match_lines& lines);
    /// Draws every line dimmed while they belong to a pattern other than the one typed.
    void setDimmed(bool dimmed);
    [[nodiscard]] bool dimmed() const { return m_dimmed; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    /// Colour of dimmed lines and of the markers of blank matches.
    static constexpr QColor dimColour{150, 150, 150};

    /// The lines of the last run.
    [[nodiscard]] const search::match_lines& lines() const { return m_lines; }
    /// The real text of `row`: the empty text for a row that does not exist.
    [[nodiscard]] QString lineText(int row) const;
    /// Where the match of `row` stands in the text it was found in, in UTF-16 units.
    [[nodiscard]] std::optional<text_span> matchSpan(int row) const;

private:
    [[nodiscard]] std::string_view lineBytes(int row) const;

    void updateRowCount();

    search::match_lines m_lines;
    int m_rowCount = 0;  ///< asked for once per line while the list lays out
    bool m_dimmed = false;

signals:
    void dimmedChanged(bool dimmed);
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
