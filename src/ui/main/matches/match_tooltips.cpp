// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_tooltips.h"

#include <presenter/match_details.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "match_highlighter.h"
#include "match_table_model.h"
#include "text_view.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

// The list is the parent, so this object is deleted with it. The text box's viewport is filtered
// as well, and matchUnder handles it separately from the views.
MatchToolTips::MatchToolTips(QAbstractItemView* list, TextView* textBox,
                             const MatchHighlighter& highlighter)
    : QObject(list), m_textBox(textBox), m_highlighter(highlighter) {
    addView(list);
    textBox->viewport()->installEventFilter(this);
}

void MatchToolTips::addView(QAbstractItemView* view) {
    // matchUnder finds a view by comparing viewports, so each view added here is searched by its
    // viewport.
    m_views.append(view);
    view->viewport()->installEventFilter(this);
}

QString MatchToolTips::toolTip(int row) const {
    const search::match_lines& lines = m_highlighter.lines();
    // `row` is a match number, not a view row. Anything outside the highlighter's lines gives an
    // empty tooltip.
    if (row < 0 || static_cast<std::size_t>(row) >= lines.size()) return {};
    const auto i = static_cast<std::size_t>(row);
    // The whole match's byte offset is turned into the line and column shown in the details.
    const text::line_column place =
        m_highlighter.textIndex().line_column_of(static_cast<std::size_t>(lines.whole(i).offset));
    // Rich text, so that a matched "<b>" shows as typed and the lines keep their spaces.
    return u"<p style=\"white-space:pre\">"_s +
           QString::fromStdString(presenter::match_details(lines, i, place)).toHtmlEscaped() +
           u"</p>"_s;
}

int MatchToolTips::matchUnder(QObject* viewport, const QPoint& point) const {
    for (const QAbstractItemView* view : m_views) {
        if (viewport != view->viewport()) continue;
        // A row of a sorted table shows another match than its number says.
        const QModelIndex index = view->indexAt(point);
        // A view without the match number role gives an invalid QVariant, and toInt() returns 0
        // for it.
        return index.isValid() ? index.data(match_number_role).toInt() : -1;
    }
    const std::optional<std::size_t> character = m_textBox->characterAt(point);
    // Over the text box, the character under the point is mapped to its match by the highlighter;
    // no character gives -1.
    return character ? m_highlighter.matchAt(*character) : -1;
}

bool MatchToolTips::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets every other event through to the viewport.
    if (event->type() != QEvent::ToolTip) return false;
    const bool watching =
        watched == m_textBox->viewport() ||
        std::any_of(m_views.cbegin(), m_views.cend(), [watched](const QAbstractItemView* view) {
            return watched == view->viewport();
        });
    if (!watching) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTip(matchUnder(watched, help->pos()));
    if (text.isEmpty()) {
        QToolTip::hideText();
        // The event is still consumed (true below), so no other tooltip shows over a spot without
        // a match.
        event->ignore();
    } else {
        // The viewport is passed as the tooltip's widget.
        QToolTip::showText(help->globalPos(), text, static_cast<QWidget*>(watched));
    }
    return true;
}

}  // namespace kestrune::ui
