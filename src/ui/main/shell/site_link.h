// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

namespace kestrune::ui {

/// A caption that opens a web address through the desktop (QDesktopServices) when pressed: drawn
/// in its hover colour while the pointer is over it, else in its visited colour once the address
/// opened, else in its normal colour.
class SiteLink : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteLink)

public:
    static constexpr QColor normalColour{30, 30, 255};
    static constexpr QColor visitedColour{111, 0, 0};
    static constexpr QColor hoverColour{68, 68, 255};

    SiteLink(const QString& caption, const QString& address, QWidget* parent = nullptr);

    [[nodiscard]] QUrl address() const { return m_address; }
    [[nodiscard]] bool visited() const { return m_visited; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateColour();

    QUrl m_address;
    bool m_visited = false;
    bool m_hovered = false;
};

}  // namespace kestrune::ui
