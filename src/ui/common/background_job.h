// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

class QTimer;

namespace kestrune::ui {

/// How far a job has got: `done` of `total` steps (bytes, rows, cases), written by the worker.
struct JobProgress {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
};

/// Runs one job at a time on a worker thread, for a window that must never wait. Starting a job
/// supersedes the one running: that one is asked to stop and its end is never reported, and the
/// window does not wait for it to finish (it is joined once it has ended, or when the helper
/// goes). While a job runs longer than a moment, progressed() reports it.
///
/// The work runs on the worker and returns what to do on the window's thread once it is done
/// (showing its result); that runs only if the job was neither stopped nor superseded. A job
/// that throws a std::exception is reported by failed() (and a warning) instead: every user
/// shows that to the user as it shows its other errors.
class BackgroundJob : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundJob)

public:
    using Finish = std::function<void()>;
    using Work = std::function<Finish(std::stop_token, JobProgress&)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    /// Stops the running job and waits for every worker: a job must stop soon once asked.
    ~BackgroundJob() override;

    /// Stops the running job, if any, and starts `work`.
    void start(Work work);
    /// Stops the running job; nothing of it is reported.
    void stop();
    [[nodiscard]] bool running() const { return m_running; }

    /// What failed() says of a job that ran out of memory.
    static QString outOfMemoryText();
    /// For tests: the next job started, by any helper, runs out of memory (throws
    /// std::bad_alloc) instead of doing its work.
    static void failNextJob();

signals:
    /// The running job has done `done` of `total` steps; sent once it has run a moment.
    void progressed(std::size_t done, std::size_t total);
    /// The job started last has ended and its finish has run (or failed() was sent).
    void finished();
    /// The job started last threw; `what` says why (outOfMemoryText() for an allocation that
    /// failed, else the exception's message). finished() follows.
    void failed(const QString& what);

private:
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    void reportProgress();
    void joinEnded();

    QTimer* m_progressTimer = nullptr;
    QElapsedTimer m_clock;
    std::shared_ptr<JobProgress> m_progress;
    std::uint64_t m_generation = 0;  ///< the job started last
    bool m_running = false;
    std::vector<Worker> m_workers;  ///< the running job last; earlier ones are stopping
};

}  // namespace kestrune::ui
