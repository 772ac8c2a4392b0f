// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QStringView>
#include <array>
#include <chrono>

// The splash window's fixed layout: places relative to the client area, texts, fonts, the
// progress range and the timer periods.
namespace kestrune::ui::splash_layout {

// A face as the layout names it; installedFace() finds what stands for it.
struct FontRow {
    QStringView face;
    int pixelHeight;
    int weight;
    QFont::StyleHint hint;
};

struct LabelRow {
    QStringView name;
    QRect place;
    QStringView text;
    FontRow font;
};

inline constexpr FontRow kHeiti{u"黑体", 19, 700, QFont::SansSerif};
inline constexpr FontRow kScript{u"Segoe Script", 35, 400, QFont::Cursive};
inline constexpr FontRow kYaHei{u"微软雅黑", 12, 400, QFont::SansSerif};

// In the window's control order.
inline constexpr std::array<LabelRow, 3> kLabels{{
    {u"标签3", QRect(192, 88, 112, 32), u"正则表达式", kHeiti},
    {u"标签2", QRect(48, 32, 256, 40), u"Kestrune", kScript},
    {u"标签1", QRect(208, 208, 144, 24), u"请稍后...正在载入中", kYaHei},
}};

// Outer size; the client area is given the same size, since the frame has no title bar.
inline constexpr QSize kWindowSize(380, 250);

inline constexpr QStringView kProgressBarName = u"进度条1";
inline constexpr QRect kProgressBarPlace(16, 152, 336, 40);
inline constexpr int kProgressMinimum = 0;
inline constexpr int kProgressMaximum = 101;
inline constexpr int kProgressStart = 0;
inline constexpr int kProgressStep = 2;

inline constexpr QStringView kProgressTimerName = u"时钟2";
inline constexpr std::chrono::milliseconds kProgressPeriod{10};
inline constexpr QStringView kRevealTimerName = u"时钟1";
inline constexpr std::chrono::milliseconds kRevealPeriod{1000};

// The font a row asks for: the installed face for its face, the height in pixels, the weight.
[[nodiscard]] QFont font(const FontRow& row);

}  // namespace kestrune::ui::splash_layout
