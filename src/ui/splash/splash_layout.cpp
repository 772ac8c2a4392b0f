// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash_layout.h"

#include <QStringList>

namespace kestrune::ui::splash_layout {

QFont font(const FontRow& row) {
    QStringList families;
    for (QStringView face : row.faces) {
        if (!face.isEmpty()) families.append(face.toString());
    }
    QFont result;
    result.setFamilies(families);
    result.setStyleHint(row.hint);
    result.setPixelSize(row.pixelHeight);
    result.setWeight(static_cast<QFont::Weight>(row.weight));
    return result;
}

}  // namespace kestrune::ui::splash_layout
