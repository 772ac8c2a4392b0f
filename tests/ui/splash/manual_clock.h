// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <chrono>

#include "splash_timer.h"

// A clock that moves only when the test moves it: the splash window's timers made through
// `factory()` tick as the time they wait for passes, in time order.
class ManualClock {
public:
    using Duration = std::chrono::milliseconds;

    kestrune::ui::SplashTimerFactory factory() {
        return [this](QObject* parent) -> kestrune::ui::SplashTimer* {
            auto* timer = new Timer(*this, parent);
            m_timers << timer;
            return timer;
        };
    }

    // Moves the clock on by `span`, ticking each timer whenever its time comes on the way.
    void advance(Duration span) {
        const Duration end = m_now + span;
        while (Timer* next = nextDue(end)) {
            m_now = next->m_due;
            next->tick();
        }
        m_now = end;
    }

    [[nodiscard]] Duration now() const { return m_now; }

private:
    class Timer final : public kestrune::ui::SplashTimer {
    public:
        Timer(ManualClock& clock, QObject* parent) : SplashTimer(parent), m_clock(clock) {}

        void start(Duration period, bool once) override {
            m_period = period;
            m_once = once;
            m_active = true;
            m_due = m_clock.m_now + period;
        }
        void stop() override { m_active = false; }
        [[nodiscard]] bool isActive() const override { return m_active; }
        [[nodiscard]] Duration period() const override { return m_period; }
        [[nodiscard]] bool isSingleShot() const override { return m_once; }

        void tick() {
            if (m_once) m_active = false;
            m_due += m_period;
            emit ticked();
        }

        ManualClock& m_clock;
        Duration m_period{0};
        Duration m_due{0};
        bool m_once = false;
        bool m_active = false;
    };

    // The active timer due first, no later than `end`; the one made first on a tie.
    Timer* nextDue(Duration end) const {
        Timer* next = nullptr;
        for (const QPointer<Timer>& timer : m_timers) {
            if (timer && timer->m_active && timer->m_due <= end &&
                (next == nullptr || timer->m_due < next->m_due))
                next = timer;
        }
        return next;
    }

    QList<QPointer<Timer>> m_timers;
    Duration m_now{0};
};
