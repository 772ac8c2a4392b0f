// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "installed_faces.h"

#include <QFontDatabase>
#include <QStringList>
#include <array>

namespace kestrune::ui {

namespace {

// Pairs the face a layout names with the installed faces that may stand in for it.
struct FaceRow {
    QStringView windowsFace;
    // The face itself under its other names first, then its stand-ins; the first installed wins.
    std::array<QStringView, 6> candidates;
};

// clang-format off
const std::array<FaceRow, 4> kFaces{{
    {u"黑体",         {u"黑体", u"SimHei", u"Noto Sans CJK SC", u"Source Han Sans SC",
                       u"WenQuanYi Zen Hei", u"Droid Sans Fallback"}},
    {u"微软雅黑",     {u"微软雅黑", u"Microsoft YaHei", u"Noto Sans CJK SC", u"Source Han Sans SC",
                       u"WenQuanYi Micro Hei", u"Droid Sans Fallback"}},
    {u"宋体",         {u"宋体", u"SimSun", u"Noto Serif CJK SC", u"Source Han Serif SC",
                       u"AR PL UMing CN", u"Noto Sans CJK SC"}},
    {u"Segoe Script", {u"Segoe Script", u"Dancing Script", u"URW Chancery L", u"Z003"}},
}};
// clang-format on

}  // namespace

// Only a face matching a row's windowsFace queries the font database; unused array slots (Segoe
// Script lists four names) are empty views and are skipped. For example, 宋体 on a system whose only
// listed face installed is Noto Serif CJK SC returns "Noto Serif CJK SC"; a face with no row, or
// none installed, comes back unchanged.
QString installedFace(QStringView face) {
    for (const FaceRow& row : kFaces) {
        if (face != row.windowsFace) continue;
        // Queried again on each matching call rather than cached.
        const QStringList installed = QFontDatabase::families();
        for (QStringView candidate : row.candidates) {
            if (!candidate.isEmpty() && installed.contains(candidate)) return candidate.toString();
        }
    }
    return face.toString();
}

}  // namespace kestrune::ui
