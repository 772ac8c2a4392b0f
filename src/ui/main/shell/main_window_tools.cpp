// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "diagram_page.h"
#include "explain_page.h"
#include "main_window.h"
#include "match_highlighter.h"
#include "pattern_reading.h"
#include "shown_run.h"
#include "stop_finder.h"
#include "text_view.h"
#include "window_search_view.h"
#include "workbench.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

// The reader is given a lambda that builds syntax options from the search state's current
// case-sensitive and multi-line settings, so a refresh picks up whatever the buttons last set.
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
    // A shown run refreshes the reading as well, so the pages follow the pattern and options of
    // that run.
    connect(m_shownRun, &ShownRun::shown, reader, &PatternReader::refresh);
    // Both pages hold the reader by reference; the reader is parented to this window, so it lives
    // as long as the window does.
    m_workbench->setToolPage(u"解释", new ExplainPage(*reader));
    auto* diagram = new DiagramPage(*reader);
    m_workbench->setToolPage(u"图示", diagram);
    // After each shown run the diagram shows that run's pattern with no captions, until a match is
    // picked from the list.
    connect(m_shownRun, &ShownRun::shown, diagram,
            [this, diagram] { diagram->showCaptures(m_shownRun->pattern(), {}); });
    // The stop finder's lambdas capture the reader and the diagram by reference, so both must
    // outlive those connections.
    installStopFinder(*reader, *diagram);
    // The picked match: the groups' boxes say what each group took.
    connect(
        m_controls.matchList->selectionModel(), &QItemSelectionModel::currentRowChanged, diagram,
        [this, diagram](const QModelIndex& current) {
            // Group 0 is the whole match and is skipped, so entry i of `groups` is group i+1. An
            // unmatched group gets an empty optional so later groups keep their places: records of
            // size 4 with group 2 unmatched give {text, nullopt, text}.
            const search::match_lines& lines = m_shownRun->outcome().lines;
            std::vector<std::optional<std::string>> groups;
            // An invalid index has row -1, which the cast turns huge; isValid is checked first,
            // and the size check keeps the row inside the shown run's lines.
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
            // With no valid row, `groups` stays empty and the boxes show no captions.
            diagram->showCaptures(m_shownRun->pattern(), groups);
        });
}

// Where the pattern stops, worked out once for the diagram and the text box: after a run that
// found nothing, or over one line picked from the text box's menu.
void MainWindow::installStopFinder(PatternReader& reader, DiagramPage& diagram) {
    // The finder is parented to the window and shares the reader with the pages.
    auto* stops = new StopFinder(reader, this);
    TextView* textBox = m_controls.textBox;
    // Any edit drops the shown stop, since its offsets point into the text as it was before.
    connect(textBox->document(), &TextDocument::changed, stops, &StopFinder::clear);
    // A stop is worked out after a run only when it finished with a matches status and zero
    // matches; the last argument needs the run's text to exist and holdsText to accept it.
    connect(m_shownRun, &ShownRun::shown, stops, [this, stops] {
        const search::search_outcome& outcome = m_shownRun->outcome();
        const search::search_options& options = m_shownRun->options();
        stops->showRun(outcome.text, m_shownRun->pattern(),
                       {options.case_sensitive, options.multi_line},
                       outcome.status.what == search::run_status::kind::matches &&
                           outcome.status.match_count == 0,
                       outcome.text && holdsText(*outcome.text));
    });
    connect(stops, &StopFinder::changed, this, [this, stops, &diagram] {
        const std::shared_ptr<const StopShown> shown = stops->shown();
        diagram.showStop(shown);
        // The text box highlight is cleared unless the stop is in the text box and has a match
        // offset.
        if (!shown || !shown->inTextBox || !shown->stop.match_offset) {
            m_highlighter->clearStop();
            return;
        }
        // The base shifts the stop's offset to a text box position: base 1000, offset 12 and
        // length 5 mark 1012 to 1017. The last argument says whether a failing point was found.
        const std::size_t start = shown->base + *shown->stop.match_offset;
        m_highlighter->showStop(start, start + shown->stop.match_length,
                                shown->stop.failing.has_value());
    });
    // A failed search for the stop is reported as a status line note carrying the reason.
    connect(stops, &StopFinder::failed, this, [this](const QString& reason) {
        m_view->showNote(u"无法找出匹配停在哪里：%1"_s.arg(reason).toStdString());
    });
    // Each time the text box's menu opens it gets this item; the reader is captured by reference,
    // so it must outlive the text box's signal.
    connect(textBox, &TextView::menuOpening, stops,
            [textBox, stops, &reader](QMenu* menu, std::size_t position) {
                menu->addSeparator();
                // `[=]` copies textBox, stops and position, and the snapshot is taken when the
                // item is chosen. The position is clamped to the text size so a position past the
                // end maps to the last line.
                QAction* action = menu->addAction(u"在此行查看匹配停在哪里"_s, stops, [=] {
                    const document::text_snapshot& text = textBox->snapshot();
                    stops->findInLine(text, text.line_of(std::min(position, text.size())));
                });
                const auto reading = reader.reading();
                // The item is enabled only when the current reading has a tree and a non-empty
                // pattern.
                action->setEnabled(reading->tree && !reading->pattern.empty());
            });
}

}  // namespace kestrune::ui
