// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <array>

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

// One Windows face name and the families tried in its place.
struct face_mapping {
    const char16_t* windows_face;
    std::array<const char16_t*, 4> candidates;  // first installed one wins
};

// Shared by both sans faces below.
constexpr std::array<const char16_t*, 4> cjk_sans = {
    u"Noto Sans CJK SC", u"Source Han Sans SC", u"WenQuanYi Micro Hei", u"Droid Sans Fallback"};

// The serif list ends with a sans family, so a system with only the sans CJK font still gets CJK
// glyphs.
constexpr std::array<face_mapping, 3> face_mappings = {{
    {u"黑体", cjk_sans},
    {u"微软雅黑", cjk_sans},
    {u"宋体",
     {u"Noto Serif CJK SC", u"Source Han Serif SC", u"AR PL UMing CN", u"Noto Sans CJK SC"}},
}};

}  // namespace

// For a known Windows face, returns its first installed candidate. Otherwise, and also when none
// of its candidates is installed, returns `face` unchanged. The list of installed families is
// fetched only when a mapping matches.
QString installedFace(const QString& face) {
    for (const auto& mapping : face_mappings) {
        if (face != QStringView(mapping.windows_face)) continue;
        const QStringList installed = QFontDatabase::families();
        for (const char16_t* candidate : mapping.candidates) {
            const QString family = QStringView(candidate).toString();
            if (installed.contains(family)) return family;
        }
    }
    return face;
}

QFont layoutFont(const QString& face, int pixelHeight, int weight) {
    QFont font(installedFace(face));
    font.setPixelSize(pixelHeight);
    // Weights of 700 and above become bold and any other weight normal; 600, for example, gives
    // normal.
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

QFont characterFormatFont(const presenter::character_format& format) {
    using effect = presenter::character_format::effect;
    QFont font(installedFace(QString::fromStdString(format.face_name)));
    // A size of zero or less falls back to 9 points.
    font.setPointSize(format.size > 0 ? format.size : 9);
    // Each effect bit sets its own font attribute, so any combination of the four is kept.
    font.setBold(format.effects & effect::bold);
    font.setItalic(format.effects & effect::italic);
    font.setUnderline(format.effects & effect::underline);
    font.setStrikeOut(format.effects & effect::strike_out);
    return font;
}

}  // namespace kestrune::ui
