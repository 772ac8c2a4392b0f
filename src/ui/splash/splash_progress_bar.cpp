// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash_progress_bar.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kestrune::ui {

SplashProgressBar::SplashProgressBar(QWidget* parent) : QProgressBar(parent) {
    setOrientation(Qt::Horizontal);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    // Blocks with gaps in a thin sunken edge, whatever the widget style draws by default.
    setStyleSheet(
        u"QProgressBar { border: 1px solid palette(mid); border-top-color: palette(dark);"
        u" border-left-color: palette(dark); background: palette(base); padding: 2px; }"
        u"QProgressBar::chunk { background: palette(highlight); width: 10px; margin-right: 2px; }"_s);
}

// The ends are ordered first, so (101, 0) gives the range 0..101. The stored position is then
// shown again, clamped to the new range.
void SplashProgressBar::setRangeEnds(int oneEnd, int otherEnd) {
    setRange(std::min(oneEnd, otherEnd), std::max(oneEnd, otherEnd));
    setValue(std::clamp(m_storedPosition, minimum(), maximum()));
}

void SplashProgressBar::setPosition(int position) {
    // Two clamps: the stored value to 0..32767, the shown value to the range. With range 0..101,
    // setPosition(150) stores 150 and shows 101, and position() still returns 150.
    m_storedPosition = std::clamp(position, kLowestPosition, kHighestPosition);
    setValue(std::clamp(m_storedPosition, minimum(), maximum()));
}

}  // namespace kestrune::ui
