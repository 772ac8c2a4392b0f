// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export_runner.h"

#include <QTimer>

#include "export_file.h"
#include "progress_timing.h"

namespace kestrune::ui {

// While a job runs, the timer calls reportProgress every progress_interval_ms. run() starts it and
// stopped() stops it.
ExportRunner::ExportRunner(QObject* parent) : QObject(parent) {
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(progress_interval_ms);
    connect(m_progressTimer, &QTimer::timeout, this, &ExportRunner::reportProgress);
}

// Asks the worker to stop and waits for it, before the members it writes (m_rowsDone, the runner
// itself) go away. A stopped worker posts no callback.
ExportRunner::~ExportRunner() {
    m_worker.request_stop();
    if (m_worker.joinable()) m_worker.join();
}

// Both kinds of job enter here. It refuses while m_running is set and resets the counters and
// clock. The thread starts last, so the counters are zero before the worker first writes to them.
bool ExportRunner::run(std::size_t rows, std::function<void(std::stop_token)> work) {
    if (m_running) return false;
    if (m_worker.joinable()) m_worker.join();  // the last one has reported; it is ending
    m_running = true;
    m_rows = rows;
    m_rowsDone = 0;
    m_clock.start();
    m_progressTimer->start();
    // Move-assigning over a joinable jthread would stop and join it. The join above has already
    // left it empty.
    m_worker = std::jthread(std::move(work));
    return true;
}

bool ExportRunner::start(const search::match_lines& lines, const QString& path,
                         exporting::table_format format) {
    if (m_running) return false;
    m_copying = false;
    // The lambda copies `lines`, `path` and `format`, so the worker does not depend on the
    // caller's objects once start() returns.
    return run(lines.size(), [this, lines, path, format](std::stop_token stop) {
        const QString error = writeMatchesFile(lines, path, format, stop, m_rowsDone);
        if (stop.stop_requested()) return;  // the window is going: nobody to tell
        // The result reaches the window's thread through a queued call on `this`. There, stopped()
        // clears m_running before finished is emitted, so a slot connected to finished may start
        // the next job.
        QMetaObject::invokeMethod(
            this,
            [this, path, error] {
                stopped();
                emit finished(path, error);
            },
            Qt::QueuedConnection);
    });
}

bool ExportRunner::startCopy(const search::match_lines& lines,
                             std::optional<exporting::table_format> format) {
    if (m_running) return false;
    m_copying = true;
    return run(lines.size(), [this, lines, format](std::stop_token stop) {
        std::string text;
        if (format) {
            exporting::write_table(*format, lines.text(), lines.results(),
                                   [&text](std::string_view bytes) {
                                       text += bytes;
                                       return true;
                                   },
                                   stop, &m_rowsDone);
        } else {
            // With no format, the matched lines are joined by LF, with no LF after the last one.
            // Progress is stored only at rows 0, 4096, 8192 and so on, so the shown count lags by
            // up to 4095 rows.
            for (std::size_t i = 0; i < lines.size() && !stop.stop_requested(); ++i) {
                if (i > 0) text += '\n';
                text += lines.line(i);
                if (i % 4096 == 0) m_rowsDone.store(i, std::memory_order_relaxed);
            }
        }
        if (stop.stop_requested()) return;
        // The UTF-8 to QString conversion runs on the worker, so the window's thread only moves
        // the finished string.
        QString copied = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            this,
            [this, copied = std::move(copied)] {
                stopped();
                emit this->copied(copied);
            },
            Qt::QueuedConnection);
    });
}

// Ticks before progress_delay_ms has passed emit nothing, so a short job shows no progress at all.
// The total is the m_rows fixed by run().
void ExportRunner::reportProgress() {
    if (m_clock.elapsed() < progress_delay_ms) return;
    emit progressed(m_rowsDone.load(std::memory_order_relaxed), m_rows);
}

// Runs on the window's thread. It clears the running state, so run() accepts the next job, and
// stops the progress ticks.
void ExportRunner::stopped() {
    m_running = false;
    m_progressTimer->stop();
}

}  // namespace kestrune::ui
