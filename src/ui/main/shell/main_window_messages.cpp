// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows beside a run's outcome: the mark under the place a compile error points
// at, and what becomes of a picked match once the text has changed under it.
#include <presenter/status_text.h>
#include <text/text_positions.h>

#include <QItemSelectionModel>
#include <QListView>
#include <QPlainTextEdit>

#include "error_mark.h"
#include "main_window.h"
#include "pattern_box_menu.h"
#include "shown_run.h"
#include "text_view.h"
#include "window_search_view.h"

namespace kestrune::ui {

void MainWindow::connectMessages() {
    // With instant run off an edit runs nothing, and the list goes on describing the text and
    // the pattern as they were: the status line says so, and no line stays picked as if it
    // still showed a match in the new text.
    connect(m_controls.patternBox, &QPlainTextEdit::textChanged, this, [this] {
        clearErrorMark(m_controls.patternBox);
        if (!m_state.instant_run_on() && !loadingFile())
            m_view->showNotice(presenter::pattern_edited_text);
    });
    connect(m_controls.textBox, &TextView::textChanged, this, [this] {
        if (m_state.instant_run_on()) return;
        m_controls.matchList->selectionModel()->clear();
        m_view->showNotice(presenter::text_edited_text);
    });
}

void MainWindow::afterOutcome(const search::search_outcome& outcome) {
    // With instant run off the box may have moved on since the request: what follows belongs
    // to the pattern of the request only.
    if (editText(m_controls.patternBox->document()) != m_requestedPattern) return;
    const search::run_status& status = outcome.status;
    if (status.what != search::run_status::kind::compile_error) {
        m_patternMenu->patternCompiled(m_requestedPattern);
        return;
    }
    if (status.error_position < 0) return;
    const auto from = static_cast<std::size_t>(status.error_position);
    const std::size_t place = text::utf16_position(m_requestedPattern, from);
    const std::size_t end = text::utf16_position(
        m_requestedPattern,
        from + static_cast<std::size_t>(std::max<std::ptrdiff_t>(status.error_length, 0)));
    markErrorPlace(m_controls.patternBox, static_cast<int>(place), static_cast<int>(end));
}

bool MainWindow::holdsText(const std::string& text) const {
    return m_controls.textBox->snapshot().reads_from(text);
}

bool MainWindow::listDescribesText() const {
    const search::match_lines& lines = m_state.lines();
    return lines.size() == 0 || holdsText(lines.text());
}

// A line picked from a run over a text that has changed since: its place would select other
// characters, so nothing is selected and the status line says why.
void MainWindow::forgetPickedMatch() {
    m_controls.matchList->selectionModel()->clear();
    m_controls.textBox->setCaret(m_controls.textBox->caret());
    m_shownRun->pick(-1);
    m_view->showNotice(presenter::text_changed_text);
}

}  // namespace kestrune::ui
