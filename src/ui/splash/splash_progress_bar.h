// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProgressBar>

namespace kestrune::ui {

// A segmented progress bar that keeps a stored position apart from the one it shows: the
// stored position may run past the range (the bar then shows full) and reads back as stored.
class SplashProgressBar : public QProgressBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashProgressBar)

public:
    static constexpr int kLowestPosition = 0;
    static constexpr int kHighestPosition = 32767;

    explicit SplashProgressBar(QWidget* parent = nullptr);

    // Sets the range from two ends given in either order.
    void setRangeEnds(int oneEnd, int otherEnd);
    // Stores `position` clamped to 0..32767 and shows it clamped to the range.
    void setPosition(int position);
    [[nodiscard]] int position() const { return m_storedPosition; }

private:
    int m_storedPosition = 0;
};

}  // namespace kestrune::ui
