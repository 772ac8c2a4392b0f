// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace kestrune::ui {

// Gives the top-level `window` a title that is empty on the taskbar too. Qt hands the window
// system the application's name in place of an empty title, so under X11 the window's name
// properties (_NET_WM_NAME, WM_NAME) are emptied here, once the native window exists and
// before it is mapped. Elsewhere the title stays empty as far as Qt goes.
void clearTaskbarTitle(QWidget& window);

}  // namespace kestrune::ui
