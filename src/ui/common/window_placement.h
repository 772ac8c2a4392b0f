// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

class QWidget;

namespace kestrune::ui {

// Top-left corner of a window of outer size `outer` centred on a screen of size `screen`,
// in whole pixels rounded toward zero.
[[nodiscard]] constexpr QPoint centredTopLeft(QSize screen, QSize outer) {
    return {(screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2};
}

// Moves `window` so that a frame of outer size `outer` stands centred on the primary screen
// (its whole area, not the work area).
void centreOnPrimaryScreen(QWidget& window, QSize outer);

// The frame a window manager has put around `window`'s client area; none until it is framed.
[[nodiscard]] QMargins frameMargins(const QWidget& window);

// A layout gives a window's outer size, frame included, and the frame is known only once the
// window is shown (a window manager may report it later still). Sizes the client area so that
// the frame stands `outer` large, and centres it on the primary screen, whenever the frame
// differs from `fitted`, the one fitted last (updated). `fixed`: the user cannot resize it.
void fitToFrame(QWidget& window, QSize outer, QMargins& fitted, bool fixed);

}  // namespace kestrune::ui
