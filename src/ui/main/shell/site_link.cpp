// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "site_link.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace kestrune::ui {

SiteLink::SiteLink(const QString& caption, const QString& address, QWidget* parent)
    : QLabel(caption.isEmpty() ? address : caption, parent), m_address(address) {
    // Plain text keeps a caption from being read as rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    updateColour();
}

void SiteLink::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    updateColour();
    QLabel::enterEvent(event);
}

void SiteLink::leaveEvent(QEvent* event) {
    m_hovered = false;
    updateColour();
    QLabel::leaveEvent(event);
}

void SiteLink::mousePressEvent(QMouseEvent* event) {
    // Only the left button opens the address; other buttons go to QLabel.
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    // `m_visited` takes openUrl's result, so a failed open sets it back to false.
    m_visited = QDesktopServices::openUrl(m_address);
    updateColour();
}

void SiteLink::updateColour() {
    QPalette palette = this->palette();
    // Hover comes before visited, and visited before normal.
    palette.setColor(QPalette::WindowText,
                     m_hovered ? hoverColour : (m_visited ? visitedColour : normalColour));
    setPalette(palette);
}

}  // namespace kestrune::ui
