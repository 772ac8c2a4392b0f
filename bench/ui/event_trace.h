// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace kestrune::bench {

/// An application that calls a watcher after every outermost event delivery on the window's
/// thread and, when tracing, prints each delivery that takes longer than a threshold: the
/// receiver, the thread's own CPU time (less than the time when others had the processor) and
/// the page faults it took.
class WatchedApplication : public QApplication {
public:
    using QApplication::QApplication;

    void setTraceThresholdMs(qint64 ms) { m_thresholdMs = ms; }
    /// Keeps the most CPU time the window's thread spent in one event delivery (what a loaded
    /// machine adds to a stall is left out): read with longestCpuMs(), cleared with reset.
    void measureCpu(bool on) { m_measureCpu = on; }
    [[nodiscard]] double longestCpuMs() const { return m_longestCpuMs; }
    void resetLongestCpu() { m_longestCpuMs = 0; }
    void setWatcher(std::function<void()> watcher) { m_watcher = std::move(watcher); }

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0) return QApplication::notify(receiver, event);
        const int type = event->type();
        const bool measured = m_thresholdMs > 0 || m_measureCpu;
        const Usage before = measured ? usage() : Usage{};
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        if (m_measureCpu) m_longestCpuMs = std::max(m_longestCpuMs, usage().cpuMs - before.cpuMs);
        if (m_thresholdMs > 0 && clock.elapsed() >= m_thresholdMs) {
            const Usage after = usage();
            std::printf("    [trace] %lld ms (CPU %.0f ms, %ld page faults) in event %d to %s %s\n",
                        static_cast<long long>(clock.elapsed()), after.cpuMs - before.cpuMs,
                        after.faults - before.faults, type, receiver->metaObject()->className(),
                        qPrintable(receiver->objectName()));
        }
        if (m_watcher) m_watcher();
        return handled;
    }

private:
    struct Usage {
        double cpuMs = 0;
        long faults = 0;
    };
    static Usage usage() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_minflt + u.ru_majflt};
    }

    std::function<void()> m_watcher;
    qint64 m_thresholdMs = 0;
    bool m_measureCpu = false;
    double m_longestCpuMs = 0;
    int m_depth = 0;
};

}  // namespace kestrune::bench
