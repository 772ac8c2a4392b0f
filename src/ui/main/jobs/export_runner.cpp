// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export_runner.h"

#include "background_job.h"
#include "export_file.h"

namespace kestrune::ui {

// The job is a child of the runner, so it goes with it. Its signals are forwarded in the runner's
// own terms.
ExportRunner::ExportRunner(QObject* parent) : QObject(parent), m_job(new BackgroundJob(this)) {
    connect(m_job, &BackgroundJob::progressed, this,
            [this](std::size_t done, std::size_t) { emit progressed(done, m_rows); });
    // m_copying says which kind of job was started last, and so which signal carries the failure.
    connect(m_job, &BackgroundJob::failed, this, [this](const QString& what) {
        if (m_copying)
            emit copyFailed(what);
        else
            emit finished(m_path, what);
    });
}

ExportRunner::~ExportRunner() = default;

// The running state lives in the job, so run() and both start functions refuse while it runs.
bool ExportRunner::running() const {
    return m_job->running();
}

// m_rows is set before the job starts, so the first progress report already has its total.
bool ExportRunner::run(std::size_t rows, BackgroundJob::Work work) {
    if (running()) return false;
    m_rows = rows;
    m_job->start(std::move(work));
    return true;
}

bool ExportRunner::start(const search::match_lines& lines, const QString& path,
                         exporting::table_format format) {
    if (running()) return false;
    m_copying = false;
    // Kept so that a failure reported by the job names the path of the export started last.
    m_path = path;
    return run(lines.size(),
               [this, lines, path, format](std::stop_token stop,
                                           JobProgress& progress) -> BackgroundJob::Finish {
                   // progress.done is the counter behind the job's progressed reports.
                   const QString error = writeMatchesFile(lines, path, format, stop, progress.done);
                   // The worker returns what to emit rather than emitting it. The error is empty
                   // when the file was written or the export stopped.
                   return [this, path, error] { emit finished(path, error); };
               });
}

bool ExportRunner::startCopy(const search::match_lines& lines,
                             std::optional<exporting::table_format> format) {
    if (running()) return false;
    // Set before run(), so a failure of this job goes to copyFailed rather than finished.
    m_copying = true;
    return run(lines.size(),
               [this, lines, format](std::stop_token stop,
                                     JobProgress& progress) -> BackgroundJob::Finish {
                   std::string text;
                   if (format) {
                       exporting::write_table(
                           *format, lines.text(), lines.results(),
                           [&text](std::string_view bytes) {
                               text += bytes;
                               return true;
                           },
                           stop, &progress.done);
                   } else {
                       // The lines are joined by LF, with none after the last. The counter is
                       // stored only every 4096 rows, so it lags by up to 4095.
                       for (std::size_t i = 0; i < lines.size() && !stop.stop_requested(); ++i) {
                           if (i > 0) text += '\n';
                           text += lines.line(i);
                           if (i % 4096 == 0) progress.done.store(i, std::memory_order_relaxed);
                       }
                   }
                   // The UTF-8 text becomes a QString on the worker, so the returned callable only
                   // emits it.
                   return
                       [this, copied = QString::fromStdString(text)] { emit this->copied(copied); };
               });
}

}  // namespace kestrune::ui
