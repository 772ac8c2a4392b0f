// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include "installed_faces.h"

namespace kestrune::ui {

QFont layoutFont(const QString& face, int pixelHeight, int weight) {
    QFont font(installedFace(face));
    font.setPixelSize(pixelHeight);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

QFont characterFormatFont(const presenter::character_format& format) {
    using effect = presenter::character_format::effect;
    QFont font(installedFace(QString::fromStdString(format.face_name)));
    font.setPointSize(format.size > 0 ? format.size : 9);
    font.setBold(format.effects & effect::bold);
    font.setItalic(format.effects & effect::italic);
    font.setUnderline(format.effects & effect::underline);
    font.setStrikeOut(format.effects & effect::strike_out);
    return font;
}

}  // namespace kestrune::ui
