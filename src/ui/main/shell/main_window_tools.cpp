// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <algorithm>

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
        diagram->showCaptures(m_shownRun->pattern(), {});
    });
    // The picked match: the groups' boxes say what each group took.
    connect(
        m_controls.matchList->selectionModel(), &QItemSelectionModel::currentRowChanged, diagram,
        [this, diagram](const QModelIndex& current) {
            const search::match_lines& lines = m_shownRun->outcome().lines;
            std::vector<std::optional<std::string>> groups;
            const auto row = static_cast<std::size_t>(current.row());
            if (current.isValid() && row < lines.size()) {
                const auto records = lines.results().match(row);
                for (std::size_t g = 1; g < records.size(); ++g) {
                    if (!records[g].matched()) {
                        groups.emplace_back();
                        continue;
                    }
                    // Enough to fill a box's caption line: a group may take megabytes.
                    groups.emplace_back(lines.text().substr(
                        static_cast<std::size_t>(records[g].offset),
                        std::min<std::size_t>(static_cast<std::size_t>(records[g].length), 256)));
                }
            }
            diagram->showCaptures(m_shownRun->pattern(), groups);
        });
}

}  // namespace kestrune::ui
