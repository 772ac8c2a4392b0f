// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/match_lines.h>
#include <text/text_positions.h>

#include <QColor>
#include <QObject>
#include <vector>

#include "text_view.h"

namespace kestrune::ui {

/// Marks the matches of the last run in the text box: every match in sight in a soft colour,
/// the picked one in the selection colour, which shows whether or not the text box has the
/// focus. Matches that touch one another share one mark. Only the part of the text in sight is
/// looked at, again on every scroll and resize, so
/// millions of matches cost no more than a screenful. An edit of the text drops the marks: they
/// describe a text that is gone.
class MatchHighlighter : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchHighlighter)

public:
    explicit MatchHighlighter(TextView* textBox);

    /// The matches of a new run. `current`: the text box still holds the text they were found in.
    void setLines(const search::match_lines& lines, bool current);
    /// Draws the marks of matches that are not picked dimmed while they belong to a pattern
    /// other than the one typed.
    void setDimmed(bool dimmed);
    /// Where a pattern stops: bytes [start, end) of the text box's text that its leading part
    /// matched, then, when `failing`, the place at `end` where its next part fails (a bar and
    /// the character after it). Drawn over the matches' marks until cleared or the text is edited.
    void showStop(std::size_t start, std::size_t end, bool failing);
    void clearStop();
    /// Marks match `row` as picked; -1 for none.
    void setPicked(int row);
    /// The match that holds byte `position` of the text box's text, or -1.
    [[nodiscard]] int matchAt(std::size_t position) const;
    /// The lines of the last run and positions in their text (even once the text was edited).
    [[nodiscard]] const search::match_lines& lines() const { return m_lines; }
    [[nodiscard]] const text::text_index& textIndex() const { return *m_index; }

    /// Background of the matches that are not picked.
    static constexpr QColor matchColour{255, 234, 150};
    /// Their background while dimmed.
    static constexpr QColor dimmedMatchColour{228, 226, 218};
    /// The part a pattern's leading part matched, and the place where its next part fails.
    static constexpr QColor stopMatchedColour{190, 236, 196};
    static constexpr QColor stopFailingColour{255, 176, 176};
    static constexpr QColor stopPlaceColour{208, 32, 32};
    /// Most matches marked at once (a screenful holds far fewer).
    static constexpr std::size_t most_marked = 20000;

signals:
    /// The text changed under the marks and they were dropped, the pick with them.
    void outdated();

private:
    void refresh();
    void textEdited();
    /// Matches [first, last) that reach into bytes [from, to] of the text.
    [[nodiscard]] std::pair<std::size_t, std::size_t> matchesWithin(std::size_t from,
                                                                    std::size_t to) const;

    TextView* m_textBox;
    search::match_lines m_lines;
    std::shared_ptr<const text::text_index> m_index = std::make_shared<text::text_index>();
    bool m_current = false;
    bool m_dimmed = false;
    int m_picked = -1;
    std::vector<TextMark> m_stopMarks;  ///< where a pattern stops
};

}  // namespace kestrune::ui
