// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace kestrune::bench {

/// Runs the window's events until `done()` holds or `limit` has passed; false when it ran out.
/// It sleeps between events, as the program's own event loop does. processEvents() with a time
/// limit does not sleep: a loop of it holds a core that the workers being measured need.
template <typename Done>
bool waitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    QTimer wake;  // wakes the sleep at least this often to look at the deadline
    wake.start(20);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace kestrune::bench
