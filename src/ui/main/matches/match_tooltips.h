// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QListView;

namespace kestrune::ui {

class MatchHighlighter;
class TextView;

/// Tooltips with a match's details (number, line and column, byte offset and length, each capture
/// group) over a line of the match list and over a marked match in the text box.
class MatchToolTips : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchToolTips)

public:
    MatchToolTips(QListView* list, TextView* textBox, const MatchHighlighter& highlighter);

    /// The details of match `row` as the tooltip shows them (rich text); empty for no match.
    [[nodiscard]] QString toolTip(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The match under `point` of the given viewport, or -1.
    [[nodiscard]] int matchUnder(QObject* viewport, const QPoint& point) const;

    QListView* m_list;
    TextView* m_textBox;
    const MatchHighlighter& m_highlighter;
};

}  // namespace kestrune::ui
