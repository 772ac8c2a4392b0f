// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "background_job.h"

#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include "progress_timing.h"

namespace kestrune::ui {

namespace {

// Shared by every BackgroundJob; start() reads and clears it in one exchange, so each call to
// failNextJob() fails exactly one job.
std::atomic<bool> failNext{false};

}  // namespace

QString BackgroundJob::outOfMemoryText() {
    return QStringLiteral("内存不足");
}

void BackgroundJob::failNextJob() {
    failNext = true;
}

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(progress_interval_ms);
    connect(m_progressTimer, &QTimer::timeout, this, &BackgroundJob::reportProgress);
}

// Every worker is asked to stop first, so clearing the vector (each jthread joins as it is
// destroyed) waits only as long as the slowest job takes to notice its stop token.
BackgroundJob::~BackgroundJob() {
    for (Worker& worker : m_workers) worker.thread.request_stop();
    m_workers.clear();  // joins each
}

// Stopping first marks the running job superseded; joinEnded() then drops workers that have
// already returned, so the vector holds only jobs still winding down.
void BackgroundJob::start(Work work) {
    stop();
    joinEnded();
    const std::uint64_t generation = ++m_generation;
    // Each job gets its own counters, held by its worker's lambda, so a superseded worker still
    // counting cannot change what progressed() reports for the new job.
    m_progress = std::make_shared<JobProgress>();
    m_running = true;
    m_clock.start();
    m_progressTimer->start();

    if (failNext.exchange(false))
        work = [](std::stop_token, JobProgress&) -> Finish { throw std::bad_alloc(); };
    // Set by the worker as its last step and read by joinEnded(), which joins only workers whose
    // flag is set.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The destructor joins every worker, so `this` outlives each; a finish queued to a helper
    // that is gone by then is dropped with it.
    std::jthread thread([this, generation, progress = m_progress, ended,
                         work = std::move(work)](std::stop_token stop) {
        Finish finish;
        std::optional<QString> failure;
        try {
            finish = work(stop, *progress);
        } catch (const std::bad_alloc&) {
            failure = outOfMemoryText();
            qWarning("A background job ran out of memory");
        } catch (const std::exception& e) {  // reported, not let through to end the program
            failure = QString::fromLocal8Bit(e.what());
            qWarning("A background job failed: %s", e.what());
        }
        if (!stop.stop_requested()) {
            // Run on the window's thread; dropped there if a later job started meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, generation, finish = std::move(finish), failure = std::move(failure)] {
                    // A stale generation means a later start() ran; a false m_running means stop()
                    // ran after this was queued.
                    if (m_generation != generation || !m_running) return;
                    m_running = false;
                    m_progressTimer->stop();
                    if (failure) {
                        emit failed(*failure);
                    } else if (finish) {
                        finish();
                    }
                    emit finished();
                },
                Qt::QueuedConnection);
        }
        // Stored after the finish is queued, so a worker joinEnded() erases has nothing left but
        // to return; the release pairs with the acquire there.
        ended->store(true, std::memory_order_release);
    });
    m_workers.push_back({std::move(thread), std::move(ended)});
}

void BackgroundJob::stop() {
    // Only the last worker can still be running; earlier ones were asked to stop when they were
    // superseded.
    if (!m_workers.empty()) m_workers.back().thread.request_stop();
    m_running = false;
    m_progressTimer->stop();
}

void BackgroundJob::reportProgress() {
    // With a 200 ms delay and 100 ms ticks, the tick near 100 ms is dropped, so the first report
    // comes at the tick near 200 or 300 ms.
    if (!m_running || m_clock.elapsed() < progress_delay_ms) return;
    emit progressed(m_progress->done.load(std::memory_order_relaxed),
                    m_progress->total.load(std::memory_order_relaxed));
}

void BackgroundJob::joinEnded() {
    std::erase_if(m_workers, [](const Worker& worker) {
        return worker.ended->load(std::memory_order_acquire);  // erasing joins: it has ended
    });
}

}  // namespace kestrune::ui
