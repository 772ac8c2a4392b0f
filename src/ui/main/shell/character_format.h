// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace kestrune::ui {

/// A character format record: the text box's default face, size, effects and colour.
struct CharacterFormat {
    static constexpr quint32 automaticColour = 0xff000000;
    enum Effect : quint32 {
        Bold = 1u << 0,
        Italic = 1u << 1,
        Underline = 1u << 2,
        StrikeOut = 1u << 3,
        Protect = 1u << 4,
    };

    QString faceName = QStringLiteral("宋体");
    int size = 9;    ///< points
    int offset = 0;  ///< points above the base line
    quint32 effects = 0;
    quint32 colour = automaticColour;  ///< 0x00BBGGRR, or automaticColour
};

/// The font of `format`: face, size in points and the effects bits.
[[nodiscard]] QFont characterFormatFont(const CharacterFormat& format);

/// Makes `format` the default format of `box`: its font and its text colour.
void applyCharacterFormat(QWidget& box, const CharacterFormat& format);

}  // namespace kestrune::ui
