// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <cmath>
#include <exception>

#include "splash_layout.h"
#include "splash_progress_bar.h"
#include "window_placement.h"
#include "window_title.h"

namespace kestrune::ui {

namespace layout = splash_layout;

SplashWindow::SplashWindow(MainWindowFactory makeMainWindow, const SplashTimerFactory& makeTimer,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint) {
    // A sizing frame without a title bar and without title bar buttons; the caption stays
    // empty, on the taskbar too. The layout's size is the outer one: the client area takes it
    // until the frame is known, and shrinks by the frame then.
    resize(layout::kWindowSize);
    centreOnPrimaryScreen(*this, layout::kWindowSize);
    clearTaskbarTitle(*this);
    buildControls(makeTimer ? makeTimer : SplashTimerFactory(makeSystemTimer));
    loadMainWindow(makeMainWindow);
}

SplashWindow::~SplashWindow() {
    if (!m_revealed) showMainWindow();
}

void SplashWindow::buildControls(const SplashTimerFactory& makeTimer) {
    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    for (const layout::LabelRow& row : layout::kLabels) {
        auto* label = new QLabel(row.text.toString(), this);
        label->setObjectName(row.name.toString());
        label->setGeometry(row.place);
        label->setFont(layout::font(row.font));
        label->setPalette(labelPalette);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setWordWrap(false);
        label->setTextFormat(Qt::PlainText);
    }

    m_progressTimer = makeTimer(this);
    m_progressTimer->setObjectName(layout::kProgressTimerName.toString());

    m_progressBar = new SplashProgressBar(this);
    m_progressBar->setObjectName(layout::kProgressBarName.toString());
    m_progressBar->setGeometry(layout::kProgressBarPlace);
    m_progressBar->setRangeEnds(layout::kProgressMinimum, layout::kProgressMaximum);
    m_progressBar->setPosition(layout::kProgressStart);

    m_revealTimer = makeTimer(this);
    m_revealTimer->setObjectName(layout::kRevealTimerName.toString());

    connect(m_progressTimer, &SplashTimer::ticked, this, &SplashWindow::advanceProgress);
    connect(m_revealTimer, &SplashTimer::ticked, this, &SplashWindow::revealMainWindow);
    m_progressTimer->start(layout::kProgressPeriod, false);
    // Only one reveal tick is ever handled, so the reveal timer ticks once.
    m_revealTimer->start(layout::kRevealPeriod, true);
}

void SplashWindow::loadMainWindow(const MainWindowFactory& makeMainWindow) {
    std::unique_ptr<QWidget> window;
    try {
        window = makeMainWindow ? makeMainWindow() : nullptr;
    } catch (const std::exception&) {
        // A main window that cannot be built leaves nothing to reveal; the splash sequence
        // goes on and the program ends when the splash window has gone.
        window.reset();
    }
    if (!window) return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_mainWindow = window.release();  // a window of its own from now on
}

void SplashWindow::advanceProgress() {
    const double sum = static_cast<double>(m_progressBar->position()) + layout::kProgressStep;
    m_progressBar->setPosition(static_cast<int>(std::trunc(sum)));
}

void SplashWindow::revealMainWindow() {
    if (m_revealed) return;
    m_revealed = true;
    m_progressTimer->stop();
    m_revealTimer->stop();
    showMainWindow();
    deleteLater();
}

void SplashWindow::showMainWindow() {
    if (m_mainWindow.isNull()) return;
    m_mainWindow->show();
    m_mainWindow->activateWindow();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        revealMainWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitToFrame(*this, layout::kWindowSize, m_fittedFrame, false);
}

void SplashWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitToFrame(*this, layout::kWindowSize, m_fittedFrame, false);
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    // However the splash window is closed, the main window comes out.
    revealMainWindow();
    event->accept();
}

}  // namespace kestrune::ui
