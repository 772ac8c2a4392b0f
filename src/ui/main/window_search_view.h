// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "main_layout.h"
#include "search_view.h"

class QPlainTextEdit;

namespace kestrune::ui {

class MatchListModel;

/// The text of an edit box as UTF-8, each line break as LF. Unlike toPlainText() it keeps
/// no-break spaces and line separators as they are, so positions and matched texts agree.
[[nodiscard]] std::string editText(const QPlainTextEdit* edit);

/// The search state's way into the main window: reads the two boxes, fills the match list's
/// model, writes the toggle captions and the status line.
class WindowSearchView final : public search::search_view {
public:
    WindowSearchView(const MainControls& controls, MatchListModel& model);

    std::string read_pattern_text() override;
    std::string read_subject_text() override;
    void clear_match_list() override;
    void add_match_line(std::string_view text) override;
    void add_match_lines(const search::match_lines& lines) override;
    void set_caption(search::option_button button, std::string_view caption) override;
    void show_status(const search::run_status& status) override;

    /// Colour of the status line after a pattern that does not compile.
    static constexpr QColor errorColour{255, 0, 0};

private:
    MainControls m_controls;
    MatchListModel& m_model;
};

}  // namespace kestrune::ui
