// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagram_canvas.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "diagram_painter.h"

namespace kestrune::ui {

// Mouse tracking delivers moves without a pressed button, which hovering needs.
DiagramCanvas::DiagramCanvas(QWidget* parent) : QWidget(parent), m_font(ui::diagramFont()) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

// Marks, captures and the highlight index the old diagram's boxes, so they are dropped with it.
// The scroll area does not resize the canvas, so the canvas resizes itself to the new size hint.
void DiagramCanvas::setDiagram(explain::diagram d) {
    m_diagram = std::move(d);
    m_marks.clear();
    m_captured.clear();
    m_highlighted.reset();
    m_hovered.reset();
    resize(sizeHint());
    updateGeometry();
    update();
}

void DiagramCanvas::setZoom(double zoom) {
    // A zoom outside 0.25 to 4 is clamped, so repeated zoom steps stop at the limits.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

void DiagramCanvas::setMarks(std::vector<BoxMark> marks) {
    m_marks = std::move(marks);
    update();
}

void DiagramCanvas::setCaptured(std::vector<QString> captured) {
    m_captured = std::move(captured);
    update();
}

void DiagramCanvas::setHighlighted(std::optional<std::size_t> box) {
    if (box == m_highlighted) return;
    m_highlighted = box;
    update();
}

QRect DiagramCanvas::boxPlace(std::size_t index) const {
    // at() throws for an index past the boxes. toAlignedRect rounds outward, so the rectangle
    // covers the whole box.
    const explain::rect& r = m_diagram.boxes.at(index).place;
    return QRectF(r.x * m_zoom, r.y * m_zoom, r.width * m_zoom, r.height * m_zoom).toAlignedRect();
}

QSize DiagramCanvas::sizeHint() const {
    // A widget can be no larger than this; a drawing larger still is cut at its edge.
    const auto side = [this](double length) {
        // Rounds up and adds one pixel. For example, a width of 401 at zoom 1.25 gives
        // ceil(501.25) + 1 = 503.
        return static_cast<int>(std::min<double>(std::ceil(length * m_zoom) + 1, QWIDGETSIZE_MAX));
    };
    return {side(m_diagram.width), side(m_diagram.height)};
}

void DiagramCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.scale(m_zoom, m_zoom);
    // Only the part the scroll area shows is painted: a drawing may be a million pixels wide.
    const QRectF inSight(QRectF(event->rect()).topLeft() / m_zoom,
                         QRectF(event->rect()).size() / m_zoom);
    m_boxesPainted = paintDiagram(painter, m_diagram, m_font, m_highlighted,
                                  m_marks.empty() ? nullptr : &m_marks, inSight);
    // What the groups captured, right of their captions.
    QFont bold = m_font;
    bold.setBold(true);
    const QFontMetricsF captionMetrics(bold);
    const QFontMetricsF metrics(m_font);
    painter.setFont(m_font);
    painter.setPen(QColor(0x1a, 0x7a, 0x30));
    for (std::size_t i = 0; i < m_captured.size() && i < m_diagram.boxes.size(); ++i) {
        if (m_captured[i].isEmpty()) continue;
        const explain::box& b = m_diagram.boxes[i];
        if (!inSight.intersects(QRectF(b.place.x, b.place.y, b.place.width, b.place.height)))
            continue;
        const QString caption = QString::fromStdString(b.label);
        // The captured text starts after the bold caption: the same 8 inset as paintBox, the
        // caption's width, and a 6 gap. It ends 6 short of the box's right edge.
        const double left = b.place.x + 8 + captionMetrics.horizontalAdvance(caption) + 6;
        const double width = b.place.right() - 6 - left;
        // If the room is under two ellipsis widths, elided text would show nothing useful, so the
        // text is skipped.
        if (width < metrics.horizontalAdvance(u'…') * 2) continue;
        painter.drawText(QRectF(left, b.place.y + 2, width, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_captured[i], Qt::ElideRight, width));
    }
}

void DiagramCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position() / m_zoom;
    std::optional<std::size_t> box = m_diagram.box_at({at.x(), at.y()});
    // Terminals are not hoverable, so the pointer over one counts as over no box.
    if (box && m_diagram.boxes[*box].style == explain::box_style::terminal) box.reset();
    // Emits only on a change, so moving within one box sends nothing.
    if (box == m_hovered) return;
    m_hovered = box;
    setHighlighted(box);
    emit hovered(box);
}

void DiagramCanvas::leaveEvent(QEvent*) {
    // Leaving the canvas counts as moving off every box, but only if a box was hovered.
    if (!m_hovered) return;
    m_hovered.reset();
    setHighlighted(std::nullopt);
    emit hovered(std::nullopt);
}

}  // namespace kestrune::ui
