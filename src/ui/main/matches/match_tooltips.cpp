// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_tooltips.h"

#include <presenter/match_details.h>

#include <QHelpEvent>
#include <QListView>
#include <QToolTip>

#include "match_highlighter.h"
#include "text_view.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

MatchToolTips::MatchToolTips(QListView* list, TextView* textBox,
                             const MatchHighlighter& highlighter)
    : QObject(list), m_list(list), m_textBox(textBox), m_highlighter(highlighter) {
    list->viewport()->installEventFilter(this);
    textBox->viewport()->installEventFilter(this);
}

QString MatchToolTips::toolTip(int row) const {
    const search::match_lines& lines = m_highlighter.lines();
    if (row < 0 || static_cast<std::size_t>(row) >= lines.size()) return {};
    const auto i = static_cast<std::size_t>(row);
    const search::line_column place =
        m_highlighter.textIndex().line_column_of(static_cast<std::size_t>(lines.whole(i).offset));
    // Rich text, so that a matched "<b>" shows as typed and the lines keep their spaces.
    return u"<p style=\"white-space:pre\">"_s +
           QString::fromStdString(presenter::match_details(lines, i, place)).toHtmlEscaped() +
           u"</p>"_s;
}

int MatchToolTips::matchUnder(QObject* viewport, const QPoint& point) const {
    if (viewport == m_list->viewport()) {
        const QModelIndex index = m_list->indexAt(point);
        return index.isValid() ? index.row() : -1;
    }
    const std::optional<std::size_t> character = m_textBox->characterAt(point);
    return character ? m_highlighter.matchAt(*character) : -1;
}

bool MatchToolTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return false;
    if (watched != m_list->viewport() && watched != m_textBox->viewport()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTip(matchUnder(watched, help->pos()));
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, static_cast<QWidget*>(watched));
    }
    return true;
}

}  // namespace kestrune::ui
