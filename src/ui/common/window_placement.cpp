// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kestrune::ui {

void centreOnPrimaryScreen(QWidget& window, QSize outer) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window.move(screen->geometry().topLeft() + centredTopLeft(screen->size(), outer));
}

}  // namespace kestrune::ui
