// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>

class QWidget;

namespace kestrune::app {

// The program's top-level windows that exist, hidden ones included, and the quit rule on
// them. Qt's own rule counts visible windows only, which would end the program while the
// main window is still hidden behind the splash window, so the application's rule is off
// and this one stands in its place.
class ProgramWindows : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgramWindows)

public:
    explicit ProgramWindows(QObject* parent = nullptr);

    // Counts `window` from now until it is destroyed.
    void add(QWidget* window);
    [[nodiscard]] bool isEmpty() const { return m_windows.isEmpty(); }
    [[nodiscard]] qsizetype count() const { return m_windows.size(); }

    // From now on, the destruction of the last window raises lastWindowDestroyed().
    void setLoopStarted() { m_loopStarted = true; }

    // Destroys every window still counted.
    void destroyRemaining();

signals:
    void lastWindowDestroyed();

private:
    void forget(QObject* window);

    QSet<QObject*> m_windows;
    bool m_loopStarted = false;
};

}  // namespace kestrune::app
