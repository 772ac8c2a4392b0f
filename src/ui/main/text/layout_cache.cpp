// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout_cache.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrune::ui {

int SegmentLayout::indexOf(std::size_t position) const {
    const std::size_t inside = std::clamp(position, bounds.start, bounds.end) - bounds.start;
    return static_cast<int>(unitsBeforeBytes(bytes, inside));
}

std::size_t SegmentLayout::positionOf(int index) const {
    return bounds.start + bytesBeforeUnits(bytes, static_cast<std::size_t>(std::max(index, 0)));
}

int SegmentLayout::rowOf(std::size_t position) const {
    const int index = indexOf(position);
    for (int row = layout.lineCount() - 1; row > 0; --row)
        if (layout.lineAt(row).textStart() <= index) return row;
    return 0;
}

void LayoutCache::setText(const document::text_snapshot& text) {
    m_text = text;
    m_segments.clear();
    m_measured = {};
}

void LayoutCache::textChanged(const document::text_snapshot& text,
                              const document::text_change& change) {
    m_text = text;
    // A segment's bounds depend on the bytes before its end's nominal place and on the line's
    // length: a segment judged on bytes before the change, or the last of an earlier line,
    // stays as it was.
    std::erase_if(m_segments, [&change](const auto& entry) {
        const segment_bounds& b = entry.second->bounds;
        const bool kept = b.last ? b.end < change.offset : b.reach < change.offset;
        return !kept || entry.second->preeditAt.has_value();
    });
}

void LayoutCache::setFont(const QFont& font) {
    m_font = font;
    m_rowHeight = std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing())));
    m_segments.clear();
    m_measured = {};
}

void LayoutCache::setWidth(qreal width) {
    width = std::max<qreal>(width, 1);
    if (width == m_width) return;
    m_width = width;
    m_segments.clear();
    m_measured = {};
}

std::size_t LayoutCache::bytesPerRow() const {
    const qreal character = std::max<qreal>(1, QFontMetricsF(m_font).averageCharWidth());
    return std::max<std::size_t>(8, static_cast<std::size_t>(m_width / character));
}

void LayoutCache::setPreedit(std::size_t position, const QString& text) {
    if (text.isEmpty() && m_preedit.isEmpty()) return;
    m_preeditPosition = position;
    m_preedit = text;
    m_segments.clear();  // a handful of segments are in sight; laying them out again is cheap
}

std::shared_ptr<const SegmentLayout> LayoutCache::segmentAt(std::size_t position) {
    // A segment laid out holds every position from its start to its end (its line's end too,
    // for the last): found among them, its bounds need not be judged again.
    if (auto after = m_segments.upper_bound(position); after != m_segments.begin()) {
        const segment_bounds& b = std::prev(after)->second->bounds;
        if (position < b.end || (position == b.end && b.last)) return std::prev(after)->second;
    }
    const segment_bounds bounds = ui::segmentAt(m_text, position);
    if (auto found = m_segments.find(bounds.start); found != m_segments.end()) return found->second;
    if (m_segments.size() >= most_kept) m_segments.clear();
    auto built = build(bounds);
    m_segments.emplace(bounds.start, built);
    return built;
}

std::shared_ptr<const SegmentLayout> LayoutCache::build(const segment_bounds& bounds) {
    auto segment = std::make_shared<SegmentLayout>();
    segment->bounds = bounds;
    segment->bytes = m_text.text(bounds.start, bounds.end - bounds.start);
    segment->text = QString::fromUtf8(segment->bytes.data(), std::ssize(segment->bytes));
    QTextLayout& layout = segment->layout;
    layout.setText(segment->text);
    layout.setFont(m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (!m_preedit.isEmpty() && m_preeditPosition >= bounds.start &&
        m_preeditPosition <= bounds.end && (m_preeditPosition < bounds.end || bounds.last)) {
        segment->preeditAt = m_preeditPosition;
        layout.setPreeditArea(segment->indexOf(m_preeditPosition), m_preedit);
    }
    layout.beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(m_width);
        line.setPosition(QPointF(0, row * m_rowHeight));
    }
    layout.endLayout();
    ++m_built;
    if (!segment->preeditAt) {
        const std::size_t bytes = bounds.end - bounds.start;
        const auto rows = static_cast<std::size_t>(layout.lineCount());
        m_measured.bytes += bytes;
        m_measured.extraRows += bounds.first ? rows - std::min<std::size_t>(rows, 1) : rows;
        m_measured.guessedExtraRows += bytes / bytesPerRow() + (bounds.first ? 0 : 1);
    }
    return segment;
}

RowRef LayoutCache::rowOf(std::size_t position) {
    const auto segment = segmentAt(position);
    return {segment->bounds.start, segment->rowOf(position)};
}

std::optional<RowRef> LayoutCache::nextRow(const RowRef& row) {
    const auto segment = segmentAt(row.segment);
    if (row.index + 1 < segment->rows()) return RowRef{row.segment, row.index + 1};
    if (segment->bounds.end >= m_text.size()) return std::nullopt;
    // The next segment starts where this one ends, or after the line break.
    const std::size_t next = segment->bounds.last ? segment->bounds.end + 1 : segment->bounds.end;
    return RowRef{segmentAt(next)->bounds.start, 0};
}

std::optional<RowRef> LayoutCache::previousRow(const RowRef& row) {
    if (row.index > 0) return RowRef{row.segment, row.index - 1};
    if (row.segment == 0) return std::nullopt;
    // The byte before is the previous segment's last, or the line break before this line,
    // which ends the previous line's last segment.
    const auto previous = segmentAt(row.segment - 1);
    return RowRef{previous->bounds.start, previous->rows() - 1};
}

std::size_t LayoutCache::rowStart(const RowRef& row) {
    const auto segment = segmentAt(row.segment);
    if (row.index == 0) return segment->bounds.start;
    return segment->positionOf(segment->layout.lineAt(row.index).textStart());
}

std::size_t LayoutCache::rowEnd(const RowRef& row) {
    const auto segment = segmentAt(row.segment);
    if (row.index + 1 >= segment->rows()) return segment->bounds.end;
    return segment->positionOf(segment->layout.lineAt(row.index + 1).textStart());
}

}  // namespace kestrune::ui
