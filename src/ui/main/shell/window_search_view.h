// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <presenter/search_view.h>
#include <search/search_options.h>

#include <QColor>
#include <QString>
#include <string>

#include "main_layout.h"

class QTextDocument;

namespace kestrune::ui {

class ElidedText;
class MatchListModel;

/// The text of a text box's document as UTF-8, each line break as LF. Unlike toPlainText() it keeps
/// no-break spaces and line separators as they are, so positions and matched texts agree.
[[nodiscard]] std::string editText(const QTextDocument* document);

/// The search state's way into the main window: fills the match list's model, writes the
/// toggle captions and the status line.
class WindowSearchView final : public presenter::search_view {
public:
    WindowSearchView(const MainControls& controls, MatchListModel& model);

    void show_lines(const search::match_lines& lines) override;
    void show_kept_lines() override;
    void show_status(const search::run_status& status) override;
    void set_caption(presenter::option_button button, std::string_view caption) override;
    /// Shows that a run is still searching, and how far it has got.
    void showProgress(const search::progress_snapshot& progress);
    /// Shows `text` on the status line until the next status.
    void showText(const QString& text);
    /// A note on the loaded file (its encoding, where it was cut), shown after every status
    /// until it is set again; empty for none.
    void setFileNote(const QString& note);
    /// Shows a line of its own on the status line: a pick, an export's progress or end.
    void showNote(const std::string& text);
    /// Shows `text` (UTF-8) on the status line in the normal colour, `details` in its tooltip.
    void showNotice(std::string_view text, std::string_view details = {});

    /// Colour of the status line after a pattern that does not compile.
    static constexpr QColor errorColour{255, 0, 0};

private:
    /// Shows `text`, cut with "…" where it does not fit the line, and `details` (the whole text
    /// when empty) in the tooltip.
    void setStatusLine(const QString& text, const QColor& colour, const QString& details = {});

    MainControls m_controls;
    MatchListModel& m_model;
    ElidedText* m_statusText = nullptr;  ///< the status line's whole text, owned by the line
    QString m_fileNote;
    bool m_keptLines = false;  ///< the list shows the last pattern that compiled, not the typed one
};

}  // namespace kestrune::ui
