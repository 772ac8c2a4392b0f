// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace kestrune::bench {

/// A 5 ms timer on the window's thread that keeps the longest gap between two of its ticks: the
/// longest time the thread did not get back to its event loop.
class StallMeter {
public:
    using Clock = std::chrono::steady_clock;

    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
        reset();
    }

    /// Starts a new measure from now.
    void reset() {
        m_start = m_last = Clock::now();
        m_longest = {};
        m_longestEnd = m_start;
    }

    [[nodiscard]] double longestMs() const { return ms(m_longest); }
    /// When the longest gap ended, from the last reset.
    [[nodiscard]] double longestEndMs() const { return ms(m_longestEnd - m_start); }

private:
    static double ms(Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }

    void tick() {
        const auto now = Clock::now();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestEnd = now;
        }
        m_last = now;
    }

    QTimer m_timer;
    Clock::time_point m_start, m_last, m_longestEnd;
    Clock::duration m_longest{};
};

}  // namespace kestrune::bench
