// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

}  // namespace kestrune::ui
