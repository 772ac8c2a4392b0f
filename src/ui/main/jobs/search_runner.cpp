// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_runner.h"

#include <QMetaObject>
#include <utility>

#include "background_job.h"

namespace kestrune::ui {

SearchRunner::SearchRunner(QObject* parent)
    : QObject(parent),
      m_job(std::make_unique<BackgroundJob>()),
      m_cache(std::make_shared<search::shared_search_cache>()),
      m_progress(std::make_shared<search::search_progress>()) {
    connect(m_job.get(), &BackgroundJob::progressed, this, &SearchRunner::reportProgress);
    // A run that failed outside the search's own guards ends as a run cut short: the status
    // line says why, with no matches.
    connect(m_job.get(), &BackgroundJob::failed, this, [this](const QString& what) {
        search::search_outcome outcome;
        outcome.generation = m_generation;
        outcome.status.what = search::run_status::kind::cut_short;
        outcome.status.message = what.toStdString();
        outcome.status.code = what == BackgroundJob::outOfMemoryText()
                                  ? boost::regex_constants::error_space
                                  : boost::regex_constants::error_unknown;
        emit finished(outcome);
    });
}

// The job goes first: it stops its worker and waits for it, so nothing a worker sends can
// reach a runner half destroyed.
SearchRunner::~SearchRunner() {
    m_job.reset();
}

void SearchRunner::submit(search::search_request request) {
    m_progress = std::make_shared<search::search_progress>();
    m_generation = request.generation;
    m_textBytes = request.text.size();
    m_job->start([this, cache = m_cache, progress = m_progress, request = std::move(request)](
                     std::stop_token stop, JobProgress&) mutable -> BackgroundJob::Finish {
        auto outcome = std::make_shared<const search::search_outcome>(
            cache->run(request, {stop, &*progress, {}}));
        request = {};  // a stopped run's text and snapshot go here, not on the window's thread
        if (outcome->cancelled()) return {};
        if (outcome->text) {
            // Queued before the job's finish, so the document has the copy when it is shown.
            QMetaObject::invokeMethod(
                this,
                [this, text = outcome->text, version = outcome->text_version] {
                    emit textWrittenOut(text, version);
                },
                Qt::QueuedConnection);
        }
        return [this, outcome] { emit finished(*outcome); };
    });
}

void SearchRunner::cancel() {
    m_job->stop();
}

void SearchRunner::reportProgress() {
    m_progress->ask();  // for the next report: this one shows where the search was at the last
    emit progressed({m_generation, m_progress->bytes_done.load(std::memory_order_relaxed),
                     m_textBytes, m_progress->matches.load(std::memory_order_relaxed)});
}

}  // namespace kestrune::ui
