// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_highlighter.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <vector>

namespace kestrune::ui {

// Paints the matches of a search run into a plain text edit as extra selections, and looks only at
// the part of the document in the viewport. setLines keeps the run together with a text index that
// converts between the matches' byte offsets and the UTF-16 positions the editor uses. refresh
// finds the matches in sight by two binary searches, merges touching ones and adds the picked
// match. Scrolls, viewport resizes and edits all call back into it; the first edit after marks
// were showing drops the run and the pick and emits outdated. matchAt maps an editor position back
// to a match row of the same run.
MatchHighlighter::MatchHighlighter(QPlainTextEdit* textBox) : QObject(textBox), m_textBox(textBox) {
    // Each scroll brings other matches into sight, so the marks are rebuilt from the new top line.
    connect(textBox->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MatchHighlighter::refresh);
    // Any change to the document's contents lands here; textEdited decides whether the marks must
    // go.
    connect(textBox->document(), &QTextDocument::contentsChange, this,
            &MatchHighlighter::textEdited);
    // A viewport resize moves its bottom-right corner and with it the last visible position;
    // eventFilter turns that into a refresh.
    textBox->viewport()->installEventFilter(this);
    // A pick from the list or F3 leaves the focus where it is, so the text box shows its
    // selection without the focus too; it would otherwise paint over the picked mark in the
    // background colour.
    QPalette palette = textBox->palette();
    // Both roles are copied so that the background and the text colour stay a matching pair.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    textBox->setPalette(palette);
}

void MatchHighlighter::setLines(const search::match_lines& lines, bool current) {
    m_lines = lines;
    // The search builds the index on its worker; lines made elsewhere get one here.
    if (lines.index())
        m_index = lines.index();
    else
        m_index = std::make_shared<const search::text_index>(
            lines.size() > 0 ? search::text_index(lines.text()) : search::text_index());
    // An empty run has nothing to mark, so it is never current and refresh then clears the marks.
    m_current = current && lines.size() > 0;
    // A new run makes any row picked in the old one meaningless.
    m_picked = -1;
    refresh();
}

void MatchHighlighter::setPicked(int row) {
    m_picked = row;
    refresh();
}

void MatchHighlighter::textEdited() {
    // Nothing left to drop, so outdated is emitted only for the first edit after marks or a pick
    // were showing.
    if (!m_current && m_picked < 0) return;
    m_current = false;
    m_picked = -1;
    refresh();
    emit outdated();
}

bool MatchHighlighter::eventFilter(QObject* watched, QEvent* event) {
    // Returns false so that the viewport still handles the resize itself.
    if (event->type() == QEvent::Resize && watched == m_textBox->viewport()) refresh();
    return false;
}

// first is the first match whose end is not before from, and last is the first match that starts
// after to. Example: with matches [2,5), [8,10) and [20,22), from 9 and to 15 give first 1 and
// last 2, which is row 1 alone. A match that ends exactly at from still counts.
std::pair<std::size_t, std::size_t> MatchHighlighter::matchesWithin(std::size_t from,
                                                                    std::size_t to) const {
    // Matches are ordered and do not overlap, so both their starts and their ends ascend.
    const auto search = [this](auto before) {
        // A lower-bound search: it returns how many leading matches satisfy before, which holds
        // because before is true for a prefix of the ordered matches.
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
    // max keeps the range empty rather than reversed.
    return {first, std::max(first, last)};
}

void MatchHighlighter::refresh() {
    QList<QTextEdit::ExtraSelection> marks;
    // Without a current run the empty list clears any old marks.
    if (m_current) {
        const QRect area = m_textBox->viewport()->rect();
        // The document positions of the top-left and bottom-right characters of the viewport, in
        // UTF-16 units.
        const auto topLeft =
            static_cast<std::size_t>(m_textBox->cursorForPosition({0, 0}).position());
        const auto bottomRight =
            static_cast<std::size_t>(m_textBox->cursorForPosition(area.bottomRight()).position());
        // bottomRight + 1 is converted, so a match that starts at the byte just after the last
        // visible character is still caught.
        const auto [first, last] =
            matchesWithin(m_index->byte_offset(topLeft), m_index->byte_offset(bottomRight + 1));
        // Caps the marks at most_marked, so even a viewport full of one-character matches stays
        // bounded.
        const std::size_t count = std::min(last - first, most_marked);

        // Starts and ends of the matches in sight, converted in one pass.
        std::vector<std::size_t> bytes;
        // Two entries per match in sight, plus two for a picked match.
        bytes.reserve(2 * count + 2);
        for (std::size_t i = first; i < first + count; ++i) {
            const search::match_record& r = m_lines.whole(i);
            bytes.push_back(static_cast<std::size_t>(r.offset));
            bytes.push_back(static_cast<std::size_t>(r.offset) +
                            static_cast<std::size_t>(r.length));
        }
        // The picked match is appended after those in sight whether or not it is visible; a row
        // past the end of the run is ignored.
        if (m_picked >= 0 && static_cast<std::size_t>(m_picked) < m_lines.size()) {
            const search::match_record& r = m_lines.whole(static_cast<std::size_t>(m_picked));
            bytes.push_back(static_cast<std::size_t>(r.offset));
            bytes.push_back(static_cast<std::size_t>(r.offset) +
                            static_cast<std::size_t>(r.length));
        }
        std::vector<std::size_t> positions(bytes.size());
        const std::size_t inSight = 2 * count;
        // The in-sight bytes ascend. The picked pair can lie anywhere, so it is converted as a
        // separate batch.
        m_index->utf16_positions(std::span(bytes).first(inSight),
                                 std::span(positions).first(inSight));
        m_index->utf16_positions(std::span(bytes).subspan(inSight),
                                 std::span(positions).subspan(inSight));

        QTextDocument* document = m_textBox->document();
        // characterCount includes the final paragraph separator, so one less is the last valid
        // cursor position; clamping keeps offsets past the end from placing the cursor outside the
        // document.
        const int lastPosition = std::max(document->characterCount() - 1, 0);
        const auto mark = [&](std::size_t start, std::size_t end, const QTextCharFormat& format) {
            QTextCursor cursor(document);
            cursor.setPosition(std::min(static_cast<int>(start), lastPosition));
            cursor.setPosition(std::min(static_cast<int>(end), lastPosition),
                               QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        };
        QTextCharFormat matchFormat;
        matchFormat.setBackground(matchColour);
        // Matches that touch are marked as one run: the text box draws the text again for each
        // mark, and runs of short adjacent matches would otherwise cost a draw per character.
        for (std::size_t k = 0; k < inSight;) {
            // The pairs are walked two at a time: positions[end - 1] ends one match and
            // positions[end] starts the next, and equal values mean the two touch. Example:
            // 0,3,3,5,7,9 gives one mark from 0 to 5 and another from 7 to 9.
            std::size_t end = k + 2;
            while (end < inSight && positions[end] == positions[end - 1]) end += 2;
            mark(positions[k], positions[end - 1], matchFormat);
            k = end;
        }
        // True only when the picked pair was appended. Its mark comes after the match marks in the
        // list.
        if (positions.size() > inSight) {
            const QPalette& palette = m_textBox->palette();
            QTextCharFormat pickedFormat;
            // The active colours are used, matching the inactive palette set in the constructor.
            pickedFormat.setBackground(palette.color(QPalette::Active, QPalette::Highlight));
            pickedFormat.setForeground(palette.color(QPalette::Active, QPalette::HighlightedText));
            mark(positions[inSight], positions[inSight + 1], pickedFormat);
        }
    }
    // Replaces every extra selection of the text box, so an empty list removes the old marks.
    m_textBox->setExtraSelections(marks);
}

int MatchHighlighter::matchAt(int position) const {
    // Once the run is no longer current, or for a negative position, no match is reported.
    if (!m_current || position < 0) return -1;
    const std::size_t byte = m_index->byte_offset(static_cast<std::size_t>(position));
    // With from and to both equal to byte, the candidates are the matches that reach the byte. The
    // loop then requires byte < end, so for [4,7) byte 7 finds nothing unless another match starts
    // at 7.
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
