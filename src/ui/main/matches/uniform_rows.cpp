// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "uniform_rows.h"

#include <algorithm>

namespace kestrune::ui {

std::optional<int> UniformRows::movedRow(CursorAction action, int current, int rows, int page) {
    const bool none = current < 0;
    // The arithmetic is done in 64 bits, so row + page cannot overflow int.
    const qint64 row = none ? -1 : current;
    qint64 next = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            // With no current row, Up, Down and PageDown all land on row 0 (Down through -1 + 1),
            // and PageUp clamps to 0.
            next = none ? 0 : row - 1;
            break;
        case MoveDown:
        case MoveNext:
            next = row + 1;
            break;
        case MovePageUp:
            next = row - page;
            break;
        case MovePageDown:
            next = none ? 0 : row + page;
            break;
        case MoveHome:
            next = 0;
            break;
        case MoveEnd:
            next = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            return std::nullopt;
    }
    // `rows` must be at least one, or the clamp's bounds cross. For example, row 95 of 100 with
    // PageDown by 10 gives 105, clamped to 99.
    return static_cast<int>(std::clamp<qint64>(next, 0, rows - 1));
}

std::optional<std::pair<int, int>> UniformRows::rowsCovered(const QRect& rect, int top, int height,
                                                            int rows) {
    const QRect area = rect.normalized();
    // A rectangle reaching above the viewport counts from row `top`. For example, y from 30 to 75,
    // top 100 and 20-pixel rows give rows 101 to 103.
    const qint64 first = top + qint64{std::max(area.top(), 0) / height};
    const qint64 last = top + qint64{std::max(area.bottom(), 0) / height};
    if (first >= rows) return std::nullopt;
    // The last row is cut to the final row of the model.
    return std::pair(static_cast<int>(first), static_cast<int>(std::min<qint64>(last, rows - 1)));
}

}  // namespace kestrune::ui
