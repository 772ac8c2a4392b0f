// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "background_job.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

using namespace kestrune::ui;
using namespace std::chrono_literals;

namespace {

/// Rides in a job's finish and says when the last copy of it is gone: a finish that is not
/// sent to the window's thread goes on the worker; one that is sent goes once it was delivered.
class Sentinel {
public:
    explicit Sentinel(std::atomic<bool>& gone)
        : m_guard(std::shared_ptr<void>(nullptr, [&gone](auto) { gone = true; })) {}

private:
    std::shared_ptr<void> m_guard;
};

}  // namespace

class BackgroundJobTest : public QObject {
    Q_OBJECT

private slots:
    // A job started while another runs supersedes it: only the last one's finish runs, and
    // starting never waits for the one it stops.
    void aLaterJobSupersedes() {
        BackgroundJob job;
        QSignalSpy finished(&job, &BackgroundJob::finished);
        std::atomic<bool> release{false};
        std::atomic<bool> gone{false};
        int shown = 0;
        job.start([&](std::stop_token, JobProgress&) -> BackgroundJob::Finish {
            while (!release.load()) std::this_thread::sleep_for(1ms);  // deaf to stop requests
            return [&shown, sentinel = Sentinel(gone)] { shown = 1; };
        });
        job.start([](std::stop_token, JobProgress&) -> BackgroundJob::Finish { return [] {}; });
        job.start([](std::stop_token, JobProgress&) -> BackgroundJob::Finish { return [] {}; });
        QVERIFY(finished.wait(5000));
        release = true;
        QTRY_VERIFY(gone.load());  // the first job's finish, sent or not, is gone
        QCOMPARE(shown, 0);
        QCOMPARE(finished.count(), 1);
    }

    // A stopped job reports nothing; a long job reports its progress after a moment.
    void stopsAndReportsProgress() {
        BackgroundJob job;
        QSignalSpy finished(&job, &BackgroundJob::finished);
        QSignalSpy progressed(&job, &BackgroundJob::progressed);
        std::atomic<bool> gone{false};
        job.start([&gone](std::stop_token stop, JobProgress& progress) -> BackgroundJob::Finish {
            progress.total = 10;
            progress.done = 3;
            while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
            return [sentinel = Sentinel(gone)] {};
        });
        QTRY_VERIFY_WITH_TIMEOUT(!progressed.isEmpty(), 5000);
        QCOMPARE(progressed.first().at(0).value<std::size_t>(), std::size_t{3});
        QCOMPARE(progressed.first().at(1).value<std::size_t>(), std::size_t{10});
        job.stop();
        QVERIFY(!job.running());
        QTRY_VERIFY(gone.load());
        QCOMPARE(finished.count(), 0);
    }

    // A job that throws does not end the program: it is reported as failed, with its message,
    // and the next job runs as usual.
    void aThrowingJobIsReported() {
        BackgroundJob job;
        QSignalSpy finished(&job, &BackgroundJob::finished);
        QSignalSpy failed(&job, &BackgroundJob::failed);
        QTest::ignoreMessage(QtWarningMsg, "A background job ran out of memory");
        job.start(
            [](std::stop_token, JobProgress&) -> BackgroundJob::Finish { throw std::bad_alloc(); });
        QVERIFY(finished.wait(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("内存不足"));
        QVERIFY(!job.running());
        QTest::ignoreMessage(QtWarningMsg, "A background job failed: no space left");
        job.start([](std::stop_token, JobProgress&) -> BackgroundJob::Finish {
            throw std::runtime_error("no space left");
        });
        QVERIFY(finished.wait(5000));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.last().at(0).toString(), QStringLiteral("no space left"));

        bool shown = false;
        job.start([&shown](std::stop_token, JobProgress&) -> BackgroundJob::Finish {
            return [&shown] { shown = true; };
        });
        QVERIFY(finished.wait(5000));
        QVERIFY(shown);
        QCOMPARE(failed.count(), 2);
    }
};

QTEST_MAIN(BackgroundJobTest)
#include "background_job_test.moc"
