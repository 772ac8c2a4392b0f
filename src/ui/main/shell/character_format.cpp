// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "character_format.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

#include "installed_faces.h"

namespace kestrune::ui {

// A size of zero or below falls back to 9 points, so a size of 0 gives 9 pt and a size of 12 gives
// 12 pt. Each effect bit sets its own font flag. The offset field and the Protect bit have no
// effect on the font.
QFont characterFormatFont(const CharacterFormat& format) {
    QFont font(installedFace(format.faceName));
    font.setPointSize(format.size > 0 ? format.size : 9);
    font.setBold(format.effects & CharacterFormat::Bold);
    font.setItalic(format.effects & CharacterFormat::Italic);
    font.setUnderline(format.effects & CharacterFormat::Underline);
    font.setStrikeOut(format.effects & CharacterFormat::StrikeOut);
    return font;
}

void applyCharacterFormat(QWidget& box, const CharacterFormat& format) {
    box.setFont(characterFormatFont(format));
    QPalette palette = box.palette();
    // The automatic colour takes the application palette's text colour for this widget, so the box
    // follows the style instead of keeping a colour set before.
    if (format.colour == CharacterFormat::automaticColour) {
        palette.setColor(QPalette::Text, QApplication::palette(&box).color(QPalette::Text));
    } else {
        // The low byte is red, the next byte green and the third blue. For example, 0x00336699
        // gives red 0x99, green 0x66 and blue 0x33. The top byte is dropped.
        palette.setColor(QPalette::Text, QColor(static_cast<int>(format.colour & 0xff),
                                                static_cast<int>((format.colour >> 8) & 0xff),
                                                static_cast<int>((format.colour >> 16) & 0xff)));
    }
    // The palette was copied from the box, so only the Text role changes and every other colour
    // stays as it was.
    box.setPalette(palette);
}

}  // namespace kestrune::ui
