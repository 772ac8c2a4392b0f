// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_highlighter.h"

#include <algorithm>
#include <vector>

#include "segment_text.h"
#include "text_view.h"

namespace kestrune::ui {

// Keeps the marks of a TextView in step with a search run: the matches in sight, dimmed or not,
// the picked one, and the marks of where a pattern stops. Every change goes through refresh, which
// rebuilds the whole mark list from the view's visible byte range, appends the stop marks last and
// hands the list to setMarks. Match offsets serve directly as the view's byte positions, so no
// index conversion takes place here. Visible-range changes and document edits call back in; an
// edit drops the stop marks, then the run and the pick, and emits outdated once per run.
MatchHighlighter::MatchHighlighter(TextView* textBox) : QObject(textBox), m_textBox(textBox) {
    connect(textBox, &TextView::visibleRangeChanged, this, &MatchHighlighter::refresh);
    connect(textBox->document(), &TextDocument::changed, this, &MatchHighlighter::textEdited);
}

void MatchHighlighter::setLines(const search::match_lines& lines, bool current) {
    m_lines = lines;
    // The search builds the index on its worker; lines made elsewhere get one here.
    if (lines.index())
        m_index = lines.index();
    else
        m_index = std::make_shared<const text::text_index>(
            lines.size() > 0 ? text::text_index(lines.text()) : text::text_index());
    m_current = current && lines.size() > 0;
    m_picked = -1;
    refresh();
}

void MatchHighlighter::setDimmed(bool dimmed) {
    // The same value again causes no refresh.
    if (dimmed == m_dimmed) return;
    m_dimmed = dimmed;
    refresh();
}

void MatchHighlighter::setPicked(int row) {
    m_picked = row;
    refresh();
}

void MatchHighlighter::showStop(std::size_t start, std::size_t end, bool failing) {
    const document::text_snapshot& text = m_textBox->snapshot();
    // end is clamped to the snapshot and start to end, so bounds out of range or reversed give an
    // empty matched part and no stray mark.
    end = std::min(end, text.size());
    start = std::min(start, end);
    m_stopMarks.clear();
    if (start < end) m_stopMarks.push_back({start, end, stopMatchedColour, {}});
    if (failing) {
        // The zero-width mark at end. Its fifth field is set only for this mark.
        m_stopMarks.push_back({end, end, stopPlaceColour, {}, true});
        std::size_t next = end;
        // At the end of the text or before a line break there is no character to colour, so only
        // the zero-width mark remains.
        if (next < text.size() && text.at(next) != '\n') {
            // Moves past the byte at end, then past every byte for which startsCharacter is false,
            // so the mark ends where the next character begins.
            ++next;
            while (next < text.size() && !startsCharacter(text.at(next))) ++next;
            m_stopMarks.push_back({end, next, stopFailingColour, {}});
        }
    }
    refresh();
}

void MatchHighlighter::clearStop() {
    // With no stop marks there is nothing to clear and no refresh is needed.
    if (m_stopMarks.empty()) return;
    m_stopMarks.clear();
    refresh();
}

void MatchHighlighter::textEdited() {
    if (!m_stopMarks.empty()) {
        m_stopMarks.clear();  // they describe a text that is gone
        // When the run's marks are already gone, the refresh below is skipped, so this one takes
        // the stop marks off the view.
        if (!m_current && m_picked < 0) refresh();
    }
    // From here on the logic matches the plain-edit version: outdated is emitted only for the
    // first edit while marks or a pick were showing.
    if (!m_current && m_picked < 0) return;
    m_current = false;
    m_picked = -1;
    refresh();
    emit outdated();
}

// Two lower-bound searches: first is the first match that ends at or after from, and last is the
// first that starts after to; max keeps the range from being reversed.
std::pair<std::size_t, std::size_t> MatchHighlighter::matchesWithin(std::size_t from,
                                                                    std::size_t to) const {
    // Matches are ordered and do not overlap, so both their starts and their ends ascend.
    const auto search = [this](auto before) {
        std::size_t low = 0;
        std::size_t high = m_lines.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(m_lines.whole(middle)))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const std::size_t first = search([from](const search::match_record& r) {
        return static_cast<std::size_t>(r.offset) + static_cast<std::size_t>(r.length) < from;
    });
    const std::size_t last = search(
        [to](const search::match_record& r) { return static_cast<std::size_t>(r.offset) <= to; });
    return {first, std::max(first, last)};
}

void MatchHighlighter::refresh() {
    std::vector<TextMark> marks;
    if (m_current) {
        // The lines were found in the text box's text: their byte places are its places.
        const auto [from, to] = m_textBox->visibleRange();
        const auto [first, last] = matchesWithin(from, to);
        const std::size_t count = std::min(last - first, most_marked);
        const std::size_t size = m_textBox->snapshot().size();
        // Each match is clamped to the current snapshot's size, so a run recorded over a longer
        // text never marks past its end, and start never exceeds end.
        const auto bounds = [size](const search::match_record& r) {
            const auto start = std::min(static_cast<std::size_t>(r.offset), size);
            return std::pair(start, std::min(start + static_cast<std::size_t>(r.length), size));
        };
        // Matches that touch are marked as one run.
        for (std::size_t i = first; i < first + count; ++i) {
            const auto [start, end] = bounds(m_lines.whole(i));
            // A match merges into the previous mark when it starts where that mark ends. Comparing
            // with the last mark alone is enough because the matches ascend, and the picked mark,
            // pushed after the loop, is never merged.
            if (!marks.empty() && marks.back().end == start)
                marks.back().end = end;
            else
                marks.push_back({start, end, m_dimmed ? dimmedMatchColour : matchColour, {}});
        }
        if (m_picked >= 0 && static_cast<std::size_t>(m_picked) < m_lines.size()) {
            const auto [start, end] = bounds(m_lines.whole(static_cast<std::size_t>(m_picked)));
            const QPalette& palette = m_textBox->palette();
            marks.push_back({start, end, palette.color(QPalette::Active, QPalette::Highlight),
                             palette.color(QPalette::Active, QPalette::HighlightedText)});
        }
    }
    // Stop marks are appended after the matches and the pick, and are kept even when the run is no
    // longer current.
    marks.insert(marks.end(), m_stopMarks.begin(), m_stopMarks.end());
    m_textBox->setMarks(std::move(marks));
}

int MatchHighlighter::matchAt(std::size_t position) const {
    if (!m_current) return -1;
    // The position is already a byte offset of the view's text, so the text index is not
    // consulted.
    const std::size_t byte = position;
    const auto [first, last] = matchesWithin(byte, byte);
    for (std::size_t i = first; i < last; ++i) {
        const search::match_record& r = m_lines.whole(i);
        const auto start = static_cast<std::size_t>(r.offset);
        if (start <= byte && byte < start + static_cast<std::size_t>(r.length))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace kestrune::ui
