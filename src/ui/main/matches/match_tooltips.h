// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemView;

namespace kestrune::ui {

class MatchHighlighter;
class TextView;

/// Tooltips with a match's details (number, line and column, byte offset and length, each capture
/// group) over a line of the match list or a row of the match table, and over a marked match in
/// the text box.
class MatchToolTips : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchToolTips)

public:
    MatchToolTips(QAbstractItemView* list, TextView* textBox, const MatchHighlighter& highlighter);
    /// Shows the tooltips over the rows of `view` too, a view of the match model.
    void addView(QAbstractItemView* view);

    /// The details of match `row` as the tooltip shows them (rich text); empty for no match.
    [[nodiscard]] QString toolTip(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The match under `point` of the given viewport, or -1.
    [[nodiscard]] int matchUnder(QObject* viewport, const QPoint& point) const;

    QList<QAbstractItemView*> m_views;
    TextView* m_textBox;
    const MatchHighlighter& m_highlighter;
};

}  // namespace kestrune::ui
