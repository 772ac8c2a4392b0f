// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "result_marks.h"

#include <text_view.h>

#include <QPalette>
#include <vector>

namespace kestrune::ui {

// Both views drive this object through their visibleRangeChanged signal: a scroll or resize of the
// result re-marks what is now in sight, and a scroll of the text box moves the result with it. The
// text box is never scrolled from here.
ResultMarks::ResultMarks(TextView& result, TextView& textBox, QObject* parent)
    : QObject(parent), m_result(result), m_textBox(textBox) {
    connect(&m_result, &TextView::visibleRangeChanged, this, &ResultMarks::refresh);
    connect(&m_textBox, &TextView::visibleRangeChanged, this, &ResultMarks::follow);
}

// The pick is cleared because match numbers belong to the result they were picked in. Follow runs
// first, so refresh then marks the range that is in sight after the result has been moved.
void ResultMarks::setResult(std::optional<ReplacedResult> shown) {
    m_shown = std::move(shown);
    m_picked = -1;
    follow();
    refresh();
}

// With no result, or a match outside the replacement places, the pick stays -1. For example, with
// 5 places, pick(5) clears the pick. Refresh runs either way, so an earlier highlight disappears.
void ResultMarks::pick(int match) {
    m_picked = -1;
    if (m_shown && match >= 0 && static_cast<std::size_t>(match) < m_shown->places->size()) {
        m_picked = match;
        const auto at = m_shown->map().replacement(static_cast<std::size_t>(match));
        m_result.ensureVisible(at.start, at.end);
    }
    refresh();
}

void ResultMarks::refresh() {
    std::vector<TextMark> marks;
    if (m_shown) {
        const replace::result_map map = m_shown->map();
        const auto [from, to] = m_result.visibleRange();
        // Only pairs of match number and range inside the visible span are asked for, and no more
        // than mostMarked of them. Empty replacements give no mark. Touching ones merge: [3,5) and
        // [5,8) become one mark [3,8).
        for (const auto& [i, at] : map.within(from, to, mostMarked)) {
            if (at.start == at.end) continue;
            // Replacements that touch are marked as one run.
            if (!marks.empty() && marks.back().end == at.start)
                marks.back().end = at.end;
            else
                marks.push_back({at.start, at.end, markColour, {}});
        }
        // The picked replacement is added as its own mark, in the view's active highlight colours,
        // whether or not it is in sight.
        if (m_picked >= 0) {
            const auto at = map.replacement(static_cast<std::size_t>(m_picked));
            const QPalette& palette = m_result.palette();
            marks.push_back({at.start, at.end, palette.color(QPalette::Active, QPalette::Highlight),
                             palette.color(QPalette::Active, QPalette::HighlightedText)});
        }
    }
    m_result.setMarks(std::move(marks));
}

// The text box's top row maps to a place in the result: the result scrolls to put it on top.
void ResultMarks::follow() {
    // Positions map only while the text box holds the same text the matches were found in.
    // Otherwise the result is left where it is.
    if (!m_shown || !m_textBox.snapshot().reads_from(m_shown->lines.text())) return;
    const std::size_t top = m_textBox.visibleRange().first;
    m_result.scrollToPosition(m_shown->map().result_position(top));
}

}  // namespace kestrune::ui
