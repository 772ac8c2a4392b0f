// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace kestrune::ui {

// A timer of the splash window: once started it ticks on the window's thread every period (or
// once) until it is stopped or destroyed. The program's timers run on the system clock; tests
// give the window timers that tick when the test moves its own clock on.
class SplashTimer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashTimer)

public:
    using QObject::QObject;

    // Starts ticking every `period`; when `once`, only the first tick comes.
    virtual void start(std::chrono::milliseconds period, bool once) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds period() const = 0;
    [[nodiscard]] virtual bool isSingleShot() const = 0;

signals:
    void ticked();
};

// Makes a stopped timer owned by `parent`.
using SplashTimerFactory = std::function<SplashTimer*(QObject* parent)>;

// A timer on the system clock (a QTimer), owned by `parent`.
SplashTimer* makeSystemTimer(QObject* parent);

}  // namespace kestrune::ui
