// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace kestrune::app {

ProgramWindows::ProgramWindows(QObject* parent) : QObject(parent) {}

void ProgramWindows::add(QWidget* window) {
    // Null and already counted windows are skipped, so each window is connected to forget only
    // once.
    if (window == nullptr || m_windows.contains(window)) return;
    m_windows.insert(window);
    connect(window, &QObject::destroyed, this, &ProgramWindows::forget);
}

void ProgramWindows::forget(QObject* window) {
    if (!m_windows.remove(window)) return;
    // Before setLoopStarted the signal is held back, so windows destroyed during the start cannot
    // end a loop that has not run.
    if (m_windows.isEmpty() && m_loopStarted) emit lastWindowDestroyed();
}

void ProgramWindows::destroyRemaining() {
    const QSet<QObject*> remaining = m_windows;
    for (QObject* window : remaining) window->deleteLater();
    // deleteLater only posts the deletions; this delivers them now, outside any running loop, and
    // each window's destroyed signal then runs forget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kestrune::app
