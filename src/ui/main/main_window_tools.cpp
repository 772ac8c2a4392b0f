// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPushButton>

#include "diagram_page.h"
#include "explain_page.h"
#include "main_window.h"
#include "pattern_reading.h"
#include "shown_run.h"
#include "workbench.h"

namespace kestrune::ui {

void MainWindow::installExplainTools() {
    auto* reader = new PatternReader(
        m_controls.patternBox,
        [this] {
            const search::search_options& options = m_state.options();
            return kestrune::syntax::options{options.case_sensitive, options.multi_line};
        },
        this);
    // The option buttons change how the pattern reads, with or without a run.
    connect(m_controls.caseButton, &QPushButton::clicked, reader, &PatternReader::refresh);
    connect(m_controls.multiLineButton, &QPushButton::clicked, reader, &PatternReader::refresh);
    connect(m_shownRun, &ShownRun::shown, reader, &PatternReader::refresh);
    m_workbench->setToolPage(u"解释", new ExplainPage(*reader));
    auto* diagram = new DiagramPage(*reader);
    m_workbench->setToolPage(u"图示", diagram);
    // A run that found nothing: the diagram shows how far the pattern gets in the text.
    connect(m_shownRun, &ShownRun::shown, diagram, [this, diagram] {
        const search::search_outcome& outcome = m_shownRun->outcome();
        diagram->showRun(outcome.text, m_shownRun->pattern(),
                         outcome.status.what == search::run_status::kind::matches &&
                             outcome.status.match_count == 0);
    });
}

}  // namespace kestrune::ui
