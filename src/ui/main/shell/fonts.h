// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace kestrune::ui {

/// A font by face and character height in pixels, weight 400 or 700.
QFont layoutFont(const QString& face, int pixelHeight, int weight = 400);

}  // namespace kestrune::ui
