// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include "installed_faces.h"

namespace kestrune::ui {

// The weight collapses to two values: 700 and above is bold, and anything lower is normal, so 600
// gives normal. The height is set in pixels, not points.
QFont layoutFont(const QString& face, int pixelHeight, int weight) {
    QFont font(installedFace(face));
    font.setPixelSize(pixelHeight);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace kestrune::ui
