// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <replace/replace.h>
#include <replace/result_map.h>
#include <search/match_lines.h>

#include <QColor>
#include <QObject>
#include <memory>
#include <optional>

namespace kestrune::ui {

class TextView;

/// What a result shown was made from, and where its replacements landed in it.
struct ReplacedResult {
    search::match_lines lines;
    std::shared_ptr<const replace::parsed_format> format;
    bool firstOnly = false;
    std::shared_ptr<const replace::replacement_places> places;

    [[nodiscard]] replace::result_map map() const {
        return {*format, lines.text(), lines.results(), *places};
    }
};

/// Marks the replacements in the result view and keeps it in step with the text box. Only the
/// replacements in sight are looked for, again on every scroll and resize of the result, so a
/// result with millions of them costs no more than a screenful. The replacement of the match
/// picked in the list is drawn in the selection colour and brought into sight. While the text
/// box holds the text the matches were found in, scrolling it scrolls the result to the
/// corresponding place; the result never scrolls the text box, so the two never chase each other.
class ResultMarks : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultMarks)

public:
    ResultMarks(TextView& result, TextView& textBox, QObject* parent = nullptr);

    /// The result view now holds the result `shown` describes (none: no result).
    void setResult(std::optional<ReplacedResult> shown);
    [[nodiscard]] const std::optional<ReplacedResult>& result() const { return m_shown; }
    /// Marks the replacement of match `match` as picked and brings it into sight; -1 or a match
    /// that was not replaced: none.
    void pick(int match);
    /// The match whose replacement is drawn as picked, or -1.
    [[nodiscard]] int picked() const { return m_picked; }

    /// Background of the replacements not picked.
    static constexpr QColor markColour{255, 236, 153};
    /// Most replacements marked at once (a screenful holds far fewer).
    static constexpr std::size_t mostMarked = 20000;

private:
    void refresh();
    void follow();

    TextView& m_result;
    TextView& m_textBox;
    std::optional<ReplacedResult> m_shown;
    int m_picked = -1;
};

}  // namespace kestrune::ui
