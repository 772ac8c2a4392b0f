// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kestrune::ui {

// The installed family that stands for `face`, the same for every window: a Windows face the
// layouts name (黑体, 微软雅黑, 宋体, Segoe Script) is itself where installed, else the closest
// installed face of a Linux desktop; any other face, or one with nothing installed for it, is
// returned as it is and left to the font matcher.
[[nodiscard]] QString installedFace(QStringView face);

}  // namespace kestrune::ui
