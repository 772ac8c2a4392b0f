// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <presenter/character_format.h>

namespace kestrune::ui {

/// A font by face and character height in pixels, weight 400 or 700.
QFont layoutFont(const QString& face, int pixelHeight, int weight = 400);

/// The font of a character format record: face, size in points and the effects bits.
QFont characterFormatFont(const presenter::character_format& format);

}  // namespace kestrune::ui
