// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <explain/diagram_layout.h>
#include <syntax/tree.h>

#include <QFont>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace kestrune::ui {

/// The measures of `font` for the diagram's layout.
[[nodiscard]] explain::metrics diagramMetrics(const QFont& font);

/// Lays `t` out in `font`.
[[nodiscard]] explain::diagram layOutDiagram(const syntax::tree& t, const QFont& font);

/// How far a pattern got, on a box: passed (its part matched), or the part that failed.
enum class BoxMark : std::uint8_t { none, passed, failed };

/// Paints `d` at the painter's origin in `font`; the box `highlighted` (an index into d.boxes)
/// drawn marked, and each box outlined by its mark in `marks` (by box, when given). Only what
/// reaches into `inSight` (the drawing's coordinates; null: all of it) is painted, so a drawing
/// of any size costs what is in sight. Returns the boxes painted.
std::size_t paintDiagram(QPainter& painter, const explain::diagram& d, const QFont& font,
                         std::optional<std::size_t> highlighted = std::nullopt,
                         const std::vector<BoxMark>* marks = nullptr, QRectF inSight = {});

/// Writes `d` to `path` as SVG or, at `scale`, as PNG. Empty when written, else why not.
[[nodiscard]] QString writeDiagramSvg(const explain::diagram& d, const QFont& font,
                                      const QString& path);
[[nodiscard]] QString writeDiagramPng(const explain::diagram& d, const QFont& font,
                                      const QString& path, double scale = 2);

/// The diagram's font: a CJK sans face at 12 px.
[[nodiscard]] QFont diagramFont();

}  // namespace kestrune::ui
