// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "splash_timer.h"

namespace kestrune::ui {

class SplashProgressBar;

// Builds the main window, hidden; nullptr when it cannot be built.
using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// The first window: a progress bar fills while the main window waits hidden behind it; after
// one second (or at once on Esc) the main window is shown and the splash window goes.
//
// The main window never belongs to the splash window: it is a window of its own from the
// moment it is built, and deletes itself when closed.
class SplashWindow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashWindow)

public:
    // Builds the window and its controls hidden, starts both timers (made by `makeTimer`; empty:
    // timers on the system clock), then builds the main window through `makeMainWindow`. The
    // caller shows the splash window.
    explicit SplashWindow(MainWindowFactory makeMainWindow,
                          const SplashTimerFactory& makeTimer = {}, QWidget* parent = nullptr);
    // Shows the main window if the reveal has not happened yet, so that a splash window that
    // goes early never leaves the main window hidden.
    ~SplashWindow() override;

    [[nodiscard]] SplashProgressBar* progressBar() const { return m_progressBar; }
    [[nodiscard]] QWidget* mainWindow() const { return m_mainWindow; }
    [[nodiscard]] bool isRevealed() const { return m_revealed; }

    // One tick of the progress timer: the position plus one step.
    void advanceProgress();
    // The reveal: stops both timers, shows the main window and asks for this window's
    // destruction once the current event has been handled. Only the first call acts.
    void revealMainWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildControls(const SplashTimerFactory& makeTimer);
    void loadMainWindow(const MainWindowFactory& makeMainWindow);
    void showMainWindow();

    SplashProgressBar* m_progressBar = nullptr;
    SplashTimer* m_progressTimer = nullptr;
    SplashTimer* m_revealTimer = nullptr;
    QPointer<QWidget> m_mainWindow;
    bool m_revealed = false;
    QMargins m_fittedFrame;  // the frame the client size was last fitted to
};

}  // namespace kestrune::ui
