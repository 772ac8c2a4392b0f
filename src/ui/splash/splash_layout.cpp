// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash_layout.h"

#include "installed_faces.h"

namespace kestrune::ui::splash_layout {

// The style hint lets Qt pick a fallback family of the same kind when the face is missing. The
// weight is a plain number on Qt's scale, 700 being bold.
QFont font(const FontRow& row) {
    QFont result(installedFace(row.face));
    result.setStyleHint(row.hint);
    result.setPixelSize(row.pixelHeight);
    result.setWeight(static_cast<QFont::Weight>(row.weight));
    return result;
}

}  // namespace kestrune::ui::splash_layout
