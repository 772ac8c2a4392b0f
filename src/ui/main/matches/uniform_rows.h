// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QRect>
#include <optional>
#include <utility>

namespace kestrune::ui {

/// What the match list and the match table, which lay out rows of one height by arithmetic, work
/// out alike: where a cursor key moves, and which rows a rectangle covers. A subclass of
/// QAbstractItemView only to name its cursor keys, which it keeps for its subclasses; never made.
class UniformRows : public QAbstractItemView {
public:
    UniformRows() = delete;

    /// The row cursor key `action` moves to among `rows` rows (at least one) from `current` (-1
    /// for none), `page` rows to a page; nullopt for a key that moves to no other row.
    [[nodiscard]] static std::optional<int> movedRow(CursorAction action, int current, int rows,
                                                     int page);

    /// The rows [first, last] that rectangle `rect` of the viewport covers, the viewport showing
    /// rows `height` pixels high from row `top`; nullopt when it starts below the last of `rows`.
    [[nodiscard]] static std::optional<std::pair<int, int>> rowsCovered(const QRect& rect, int top,
                                                                        int height, int rows);
};

}  // namespace kestrune::ui
