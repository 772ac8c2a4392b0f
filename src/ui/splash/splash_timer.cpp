// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash_timer.h"

#include <QTimer>

namespace kestrune::ui {

namespace {

class SystemTimer final : public SplashTimer {
public:
    // The QTimer is a child of this object and goes with it; its timeout is forwarded as ticked.
    explicit SystemTimer(QObject* parent) : SplashTimer(parent), m_timer(new QTimer(this)) {
        connect(m_timer, &QTimer::timeout, this, &SplashTimer::ticked);
    }

    void start(std::chrono::milliseconds period, bool once) override {
        // The single-shot mode is set before starting, so it applies to this run. Starting again
        // restarts the timer with the new period.
        m_timer->setSingleShot(once);
        m_timer->start(period);
    }
    void stop() override { m_timer->stop(); }
    [[nodiscard]] bool isActive() const override { return m_timer->isActive(); }
    [[nodiscard]] std::chrono::milliseconds period() const override {
        // The period is whatever interval the QTimer currently holds.
        return m_timer->intervalAsDuration();
    }
    [[nodiscard]] bool isSingleShot() const override { return m_timer->isSingleShot(); }

private:
    QTimer* m_timer;
};

}  // namespace

SplashTimer* makeSystemTimer(QObject* parent) {
    return new SystemTimer(parent);
}

}  // namespace kestrune::ui
