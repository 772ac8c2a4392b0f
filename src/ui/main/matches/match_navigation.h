// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAbstractItemView;
class QWidget;

namespace kestrune::ui {

/// Picking matches from the keyboard. Arrows, Page Up/Down, Home and End in the match list move
/// the pick, and F3 / Shift+F3 anywhere in the window pick the next / previous match (wrapping);
/// these report a pick that leaves the focus where it is. Enter on a line reports a pick as a
/// click does. Anything else that moves the list's current line (Tab into the list, a new run,
/// the list menu) picks nothing.
class MatchNavigation : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchNavigation)

public:
    /// Watches `list`; the F3 shortcuts belong to `window` (none without a window).
    MatchNavigation(QAbstractItemView* list, QWidget* window);

    /// Makes `row` the list's selected, current line and brings it into sight, reporting nothing.
    void select(int row);
    /// Picks the line `delta` lines after the selected one, wrapping at either end; with no line
    /// selected, the first (delta > 0) or the last line. While the view given to stepShownView()
    /// is on screen, steps there instead, in the order that view shows.
    void step(int delta);
    /// Makes F3 and Shift+F3 step through the rows of `other`'s view while it is on screen (the
    /// workbench's table, sorted or filtered), and through this one's otherwise.
    void stepShownView(MatchNavigation* other) { m_shown = other; }

signals:
    /// The user picked `row`; `focusText` is true when the pick moves the focus to the text box.
    void picked(int row, bool focusText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_list;
    MatchNavigation* m_shown = nullptr;  ///< steps instead while its view is visible
    bool m_keyMoving = false;            ///< the list is handling a navigation key
};

}  // namespace kestrune::ui
