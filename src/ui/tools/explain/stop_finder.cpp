// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stop_finder.h"

#include <utility>

#include "background_job.h"

namespace kestrune::ui {

// Each new reading takes away the answer shown, then re-runs the empty run, which starts only once
// the reading is of that run's pattern; this covers a long pattern read after its run.
StopFinder::StopFinder(PatternReader& reader, QObject* parent)
    : QObject(parent), m_reader(reader), m_job(new BackgroundJob(this)) {
    connect(m_job, &BackgroundJob::failed, this, &StopFinder::failed);
    connect(&reader, &PatternReader::read, this, [this] {
        drop();
        startRun();
    });
}

// changed is emitted only when an answer was shown.
void StopFinder::drop() {
    m_job->stop();
    if (!m_shown) return;
    m_shown.reset();
    emit changed();
}

// Forgetting the empty run stops later readings from starting it again.
void StopFinder::clear() {
    m_emptyRun.reset();
    drop();
}

void StopFinder::showRun(std::shared_ptr<const std::string> text, const std::string& pattern,
                         const syntax::options& options, bool foundNothing, bool inTextBox) {
    clear();
    if (!foundNothing || !text || text->empty()) return;
    m_emptyRun = EmptyRun{std::move(text), pattern, options, inTextBox};
    startRun();
}

// A mismatch means the reader has not yet read the run's pattern; the next read signal calls this
// again.
void StopFinder::startRun() {
    const auto reading = m_reader.reading();
    if (!m_emptyRun || reading->pattern != m_emptyRun->pattern ||
        reading->options.case_sensitive != m_emptyRun->options.case_sensitive ||
        reading->options.multi_line != m_emptyRun->options.multi_line)
        return;
    start([text = m_emptyRun->text] { return text; }, 0, std::nullopt, m_emptyRun->inTextBox);
}

// Keeps m_emptyRun, so a later reading works on the run's text again, not on this line. A line
// past the end shows nothing.
void StopFinder::findInLine(const document::text_snapshot& text, std::size_t line) {
    drop();
    if (line >= text.line_count()) return;
    const std::size_t from = text.line_start(line);
    const std::size_t length = text.line_end(line) - from;
    // The line is copied out on the worker: a line may be megabytes long.
    start([text, from,
           length] { return std::make_shared<const std::string>(text.text(from, length)); },
          from, line, true);
}

// With a parse error or an empty pattern nothing starts, and drop() has already cleared what was
// shown.
void StopFinder::start(TextSource source, std::size_t base, std::optional<std::size_t> line,
                       bool inTextBox) {
    auto reading = m_reader.reading();
    if (!reading->tree || reading->pattern.empty()) return;
    const search::search_options options{reading->options.multi_line,
                                         reading->options.case_sensitive};
    m_job->start([this, reading = std::move(reading), source = std::move(source), options, base,
                  line, inTextBox](std::stop_token stop, JobProgress&) -> BackgroundJob::Finish {
        const std::shared_ptr<const std::string> text = source();
        search::search_control control;
        control.stop = stop;
        auto shown = std::make_shared<StopShown>();
        shown->reading = reading;
        // control.stop lets where_it_stops end early when the job is stopped.
        shown->stop = explain::where_it_stops(*reading->tree, *text, options, control);
        shown->base = base;
        shown->line = line;
        shown->inTextBox = inTextBox;
        return [this, shown = std::shared_ptr<const StopShown>(std::move(shown))] {
            // The reading is compared by pointer: a result for a reading since replaced, or a
            // cancelled one, is dropped.
            if (shown->stop.cancelled || m_reader.reading() != shown->reading) return;
            m_shown = shown;
            emit changed();
        };
    });
}

}  // namespace kestrune::ui
