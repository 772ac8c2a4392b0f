// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kestrune::ui {

// `outer` is the full frame size; the screen's top-left is added because a primary screen need not
// sit at the origin of the virtual desktop. Without a primary screen the window stays put.
void centreOnPrimaryScreen(QWidget& window, QSize outer) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window.move(screen->geometry().topLeft() + centredTopLeft(screen->size(), outer));
}

QMargins frameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// `fitted` keeps the margins last applied, so the call does nothing until the frame changes. For
// example, outer 800×600 with margins 8, 31, 8, 8 gives a client of 784×561, then re-centres the
// window.
void fitToFrame(QWidget& window, QSize outer, QMargins& fitted, bool fixed) {
    const QMargins frame = frameMargins(window);
    if (frame == fitted) return;
    fitted = frame;
    const QSize client = outer.shrunkBy(frame);
    if (fixed) {
        window.setFixedSize(client);
    } else {
        window.resize(client);
    }
    centreOnPrimaryScreen(window, outer);
}

}  // namespace kestrune::ui
