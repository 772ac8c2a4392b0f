// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <explain/diagram_layout.h>

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

#include "diagram_painter.h"

namespace kestrune::ui {

/// Paints a railroad diagram at a zoom; tells which box the pointer is over.
class DiagramCanvas : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiagramCanvas)

public:
    explicit DiagramCanvas(QWidget* parent = nullptr);

    void setDiagram(explain::diagram d);
    [[nodiscard]] const explain::diagram& diagram() const { return m_diagram; }
    [[nodiscard]] const QFont& diagramFont() const { return m_font; }

    void setZoom(double zoom);
    [[nodiscard]] double zoom() const { return m_zoom; }

    /// Marks a box (an index into the diagram's boxes), or none.
    void setHighlighted(std::optional<std::size_t> box);
    [[nodiscard]] std::optional<std::size_t> highlighted() const { return m_highlighted; }
    /// Outlines the boxes by their marks (by box; empty: none).
    void setMarks(std::vector<BoxMark> marks);
    [[nodiscard]] const std::vector<BoxMark>& marks() const { return m_marks; }
    /// Writes a text in the caption line of some boxes (by box; empty: none), e.g. what a group
    /// captured in the picked match.
    void setCaptured(std::vector<QString> captured);
    [[nodiscard]] const std::vector<QString>& captured() const { return m_captured; }
    /// Where box `index` stands on the canvas, at the zoom.
    [[nodiscard]] QRect boxPlace(std::size_t index) const;

    [[nodiscard]] QSize sizeHint() const override;
    /// Boxes painted by the last paint (those in sight).
    [[nodiscard]] std::size_t boxesPainted() const { return m_boxesPainted; }

signals:
    /// The pointer moved onto a box, or off every box.
    void hovered(std::optional<std::size_t> box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    explain::diagram m_diagram;
    QFont m_font;
    double m_zoom = 1;
    std::optional<std::size_t> m_highlighted;
    std::optional<std::size_t> m_hovered;
    std::vector<BoxMark> m_marks;
    std::vector<QString> m_captured;
    std::size_t m_boxesPainted = 0;
};

}  // namespace kestrune::ui
