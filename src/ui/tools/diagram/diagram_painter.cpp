// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagram_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace kestrune::ui {

using namespace Qt::StringLiterals;
using explain::box_style;

namespace {

constexpr double corner = 6;

// A style's fill and outline colours. The group and lookaround fills, and both loop colours, have
// zero alpha, so those boxes never cover what lies inside them.
struct box_colours {
    QColor fill;
    QColor line;
};

// Fill and outline by style, in the order of box_style.
const box_colours colours[] = {
    {QColor(0x44, 0x44, 0x44), QColor(0x44, 0x44, 0x44)},     // terminal
    {QColor(0xe8, 0xf1, 0xfb), QColor(0x3b, 0x6e, 0xa8)},     // text
    {QColor(0xe9, 0xf6, 0xe5), QColor(0x3f, 0x8a, 0x3a)},     // character
    {QColor(0xf0, 0xf7, 0xe8), QColor(0x3f, 0x8a, 0x3a)},     // set
    {QColor(0xfd, 0xf3, 0xdc), QColor(0xb0, 0x7a, 0x10)},     // assertion
    {QColor(0xf6, 0xe6, 0xf6), QColor(0x8a, 0x3a, 0x8a)},     // reference
    {QColor(0xee, 0xee, 0xee), QColor(0x66, 0x66, 0x66)},     // other
    {QColor(0xff, 0xff, 0xff, 0), QColor(0x55, 0x55, 0x88)},  // group
    {QColor(0xff, 0xf8, 0xf0, 0), QColor(0xb0, 0x55, 0x10)},  // lookaround
    {QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)},                 // loop
};

// Passes the byte count, so the text needs no terminator and any embedded zero byte is kept.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The part of the segment from `a` to `b` that lies in `r`, if any (Liang and Barsky's way).
std::optional<QLineF> clipped(QPointF a, QPointF b, const QRectF& r) {
    // Points on the segment are a + t·along for t in [0, 1]. Each side of `r` gives one condition,
    // towards·t ≤ room, listed left, right, top, bottom. For a=(0,5), b=(20,5) and r from (5,0) to
    // (15,10): towards = {-20, 20, 0, 0} and room = {-5, 15, 5, 5}. The left side gives from =
    // 0.25, the right gives to = 0.75, and the result runs from (5,5) to (15,5).
    const QPointF along = b - a;
    const double towards[4] = {-along.x(), along.x(), -along.y(), along.y()};
    const double room[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(),
                            r.bottom() - a.y()};
    // The kept range of t. Starting at 0 and 1 keeps the result within the segment and never on
    // the line beyond it.
    double from = 0;
    double to = 1;
    for (int side = 0; side < 4; ++side) {
        if (towards[side] == 0) {
            if (room[side] < 0) return std::nullopt;  // parallel to the side, outside it
            continue;
        }
        // A negative `towards` means the segment enters across this side, so it raises `from`; a
        // positive one means it leaves, so it lowers `to`.
        const double t = room[side] / towards[side];
        if (towards[side] < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
        // An empty range means no part of the segment lies in `r`.
        if (from > to) return std::nullopt;
    }
    return QLineF(a + from * along, a + to * along);
}

QRectF toQt(const explain::rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Draws the box's shape for its style, then its label and its items below. Loop boxes draw nothing
// unless highlighted, and terminals, loops and groups get no item rows.
void paintBox(QPainter& painter, const explain::box& b, const QFont& font, double lineHeight,
              bool highlighted) {
    // Indexes `colours` by the enum's value, so that table's order must follow box_style's.
    const box_colours& c = colours[static_cast<int>(b.style)];
    const QRectF place = toQt(b.place);
    QPen pen(c.line, highlighted ? 2.5 : 1.2);
    if (b.style == box_style::lookaround) pen.setStyle(Qt::DashLine);
    // A loop shows only while highlighted, as a dotted outline.
    if (b.style == box_style::loop) {
        if (!highlighted) return;
        pen = QPen(QColor(0xe0, 0x8a, 0x00), 1.5, Qt::DotLine);
    }
    painter.setPen(pen);
    painter.setBrush(highlighted && b.style != box_style::loop ? QColor(0xff, 0xe0, 0x90) : c.fill);
    switch (b.style) {
        case box_style::terminal:
            painter.drawEllipse(place);
            return;
        case box_style::assertion: {
            // A matched position, not a character: a box with pointed ends.
            const double tip = place.height() / 3;
            QPainterPath path;
            path.moveTo(place.left(), place.center().y());
            path.lineTo(place.left() + tip, place.top());
            path.lineTo(place.right() - tip, place.top());
            path.lineTo(place.right(), place.center().y());
            path.lineTo(place.right() - tip, place.bottom());
            path.lineTo(place.left() + tip, place.bottom());
            path.closeSubpath();
            painter.drawPath(path);
            break;
        }
        case box_style::text:
            // A radius of half the height rounds both ends fully.
            painter.drawRoundedRect(place, place.height() / 2, place.height() / 2);
            break;
        // Outline only: a loop box has no fill and no label.
        case box_style::loop:
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(place);
            return;
        default:
            painter.drawRoundedRect(place, corner, corner);
            break;
    }
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    const QString label = fromUtf8(b.label);
    // Containers put a bold caption one line high at their top-left, inset by 8 and in their
    // outline colour, leaving room below for what they hold.
    if (b.style == box_style::group || b.style == box_style::lookaround) {
        QFont caption = font;
        caption.setBold(true);
        painter.setFont(caption);
        painter.setPen(c.line);
        painter.drawText(QRectF(place.left() + 8, place.top() + 2, place.width() - 8, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
        return;
    }
    // The title row is eight taller than a line, and the items start 4 above its bottom. With
    // lineHeight 16 the title row is 24 high, the first item sits at top+20 and the second at
    // top+36.
    const double rowHeight = lineHeight + 8;
    painter.drawText(QRectF(place.left(), place.top(), place.width(), rowHeight), Qt::AlignCenter,
                     label);
    double y = place.top() + rowHeight - 4;
    for (const std::string& item : b.items) {
        painter.drawText(QRectF(place.left(), y, place.width(), lineHeight), Qt::AlignCenter,
                         fromUtf8(item));
        y += lineHeight;
    }
}

}  // namespace

// The families are tried in order, ending at the generic sans-serif family.
QFont diagramFont() {
    QFont font;
    font.setFamilies(
        {u"Noto Sans CJK SC"_s, u"Microsoft YaHei"_s, u"WenQuanYi Micro Hei"_s, u"sans-serif"_s});
    font.setPixelSize(12);
    return font;
}

explain::metrics diagramMetrics(const QFont& font) {
    // The bold captions are the widest texts: measure in bold so every label fits.
    QFont bold = font;
    bold.setBold(true);
    // A large pattern repeats its labels ("a", "\\d", "组 3"): each is measured once. The cache
    // belongs to one layout (one thread).
    struct Measure {
        QFontMetricsF metrics;
        std::unordered_map<std::string, double> widths;
    };
    // The lambda captures a shared pointer, so every copy of the returned measure shares this one
    // cache and the font metrics.
    auto measure = std::make_shared<Measure>(Measure{QFontMetricsF(bold), {}});
    return {[measure](std::string_view text) {
                // try_emplace adds a zero width only for a text not seen before. Only then is the
                // text measured, so a repeated label costs one lookup.
                const auto [at, added] = measure->widths.try_emplace(std::string(text), 0.0);
                if (added)
                    at->second = measure->metrics.horizontalAdvance(
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                return at->second;
            },
            std::max(16.0, measure->metrics.height())};
}

explain::diagram layOutDiagram(const syntax::tree& t, const QFont& font) {
    return explain::lay_out(t, diagramMetrics(font));
}

// Draws in layers: rails, then notes, then boxes, then mark outlines, so boxes cover the rail ends
// and marks lie on top.
std::size_t paintDiagram(QPainter& painter, const explain::diagram& d, const QFont& font,
                         std::optional<std::size_t> highlighted, const std::vector<BoxMark>* marks,
                         QRectF inSight) {
    // Outlines and pens reach a little past a box's place.
    const QRectF sight = inSight.isNull() ? QRectF() : inSight.adjusted(-4, -4, 4, 4);
    const auto seen = [&sight](const QRectF& r) { return sight.isNull() || sight.intersects(r); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the same floored line height as the layout, so label rows line up with the box sizes.
    const double lineHeight = diagramMetrics(font).line_height;
    painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    painter.setBrush(Qt::NoBrush);
    for (const explain::rail& r : d.rails) {
        if (sight.isNull()) {
            QPolygonF line;
            for (const explain::point& p : r.points) line << QPointF(p.x, p.y);
            painter.drawPolyline(line);
            continue;
        }
        // A rail may run the drawing's whole length: only its part in sight is drawn.
        for (std::size_t i = 1; i < r.points.size(); ++i) {
            const explain::point& a = r.points[i - 1];
            const explain::point& b = r.points[i];
            if (const auto part = clipped({a.x, a.y}, {b.x, b.y}, sight)) painter.drawLine(*part);
        }
    }
    QFont noteFont = font;
    noteFont.setItalic(true);
    const QFontMetricsF noteMetrics(noteFont);
    painter.setFont(noteFont);
    painter.setPen(QColor(0x80, 0x40, 0x00));
    for (const explain::note& n : d.notes) {
        // No glyph is wider than the line is high: a bound on the text's width, unmeasured.
        const double widest = static_cast<double>(n.text.size()) * noteMetrics.height();
        if (!seen(QRectF(n.at.x, n.at.y, widest, noteMetrics.height()))) continue;
        painter.drawText(QPointF(n.at.x, n.at.y + noteMetrics.ascent()), fromUtf8(n.text));
    }
    // Counts boxes only: rails, notes and marks are not counted.
    std::size_t painted = 0;
    for (std::size_t i = 0; i < d.boxes.size(); ++i) {
        if (!seen(toQt(d.boxes[i].place))) continue;
        // `highlighted == i` is false for an empty optional, so then no box is highlighted.
        paintBox(painter, d.boxes[i], font, lineHeight, highlighted == i);
        ++painted;
    }
    if (marks) {
        // A wide outline around each marked box: green where the pattern got, red where it
        // stopped.
        painter.setBrush(Qt::NoBrush);
        // Bounded by both sizes: with fewer marks than boxes, the boxes past the end stay
        // unmarked.
        for (std::size_t i = 0; i < d.boxes.size() && i < marks->size(); ++i) {
            if ((*marks)[i] == BoxMark::none) continue;
            const QRectF outline = toQt(d.boxes[i].place).adjusted(-3, -3, 3, 3);
            if (!seen(outline)) continue;
            painter.setPen(QPen((*marks)[i] == BoxMark::passed ? QColor(0x2e, 0xa0, 0x43)
                                                               : QColor(0xd0, 0x20, 0x20),
                                3));
            painter.drawRoundedRect(outline, corner, corner);
        }
    }
    painter.restore();
    return painted;
}

// QSaveFile writes to a temporary file and replaces `path` only on commit. Any early return leaves
// an existing file untouched.
QString writeDiagramSvg(const explain::diagram& d, const QFont& font, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    // The pixel size is rounded up by one, while the view box keeps the exact drawing size.
    generator.setSize(QSize(static_cast<int>(d.width + 1), static_cast<int>(d.height + 1)));
    generator.setViewBox(QRectF(0, 0, d.width, d.height));
    generator.setTitle(u"正则表达式图示"_s);
    {
        QPainter painter;
        if (!painter.begin(&generator)) return u"无法绘制图示"_s;
        paintDiagram(painter, d, font);
    }
    if (!file.commit()) return file.errorString();
    return {};
}

QString writeDiagramPng(const explain::diagram& d, const QFont& font, const QString& path,
                        double scale) {
    // Each side is (length + 1) · scale. At the default scale of 2, a 300 × 100 drawing becomes a
    // 602 × 202 image.
    QImage image(
        QSize(static_cast<int>((d.width + 1) * scale), static_cast<int>((d.height + 1) * scale)),
        QImage::Format_ARGB32_Premultiplied);
    // A null image means the pixels could not be allocated, for example for a very long pattern.
    if (image.isNull()) return u"图示太大，无法生成图片"_s;
    // A new QImage's pixels are not cleared; white also gives the PNG an opaque background.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        paintDiagram(painter, d, font);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (!image.save(&file, "PNG")) return u"无法写入 PNG"_s;
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace kestrune::ui
