// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "segment_text.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>
#include <string>

namespace kestrune::ui {

namespace {

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

/// The last grapheme cluster boundary at or before `position` and after `floor`, judged on the
/// bytes around it (inside the line, which ends at `lineEnd`); none when the cluster there
/// starts at or before `floor`, or further back than the bytes read. A cluster is a few
/// characters; one longer than that is cut at a character.
std::optional<std::size_t> clusterStart(const document::text_snapshot& text, std::size_t floor,
                                        std::size_t position, std::size_t lineEnd) {
    if (position <= floor) return std::nullopt;
    // Between two ASCII characters there is always a boundary (a line holds no CR LF).
    if (isAscii(text.at(position - 1)) && isAscii(text.at(position))) return position;
    constexpr std::size_t before = 64;
    constexpr std::size_t after = 16;  // whether a place is a boundary depends on what follows
    std::size_t from = std::max(floor, position - std::min(position, before));
    const std::size_t to = std::min(lineEnd, position + after);
    std::string near = text.text(from, to - from);
    // Whole characters only: a partial one at the start goes, and the last one unless the
    // line ends with it.
    std::size_t skip = 0;
    while (skip < near.size() && !startsCharacter(near[skip])) ++skip;
    if (from + skip >= position) return std::nullopt;
    near.erase(0, skip);
    from += skip;
    if (to < lineEnd) {
        std::size_t last = near.size() - 1;
        while (last > 0 && !startsCharacter(near[last])) --last;
        if (from + last > position) near.resize(last);
    }
    const QString units = QString::fromUtf8(near.data(), std::ssize(near));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, units);
    finder.setPosition(static_cast<qsizetype>(unitsBeforeBytes(near, position - from)));
    if (finder.isAtBoundary()) return position;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous <= 0) return std::nullopt;  // the start of what was read tells nothing
    return from + bytesBeforeUnits(near, static_cast<std::size_t>(previous));
}

/// Boundary `k` (0 < k < count) of a line [lineStart, lineEnd).
std::size_t boundary(const document::text_snapshot& text, std::size_t lineStart,
                     std::size_t lineEnd, std::size_t k) {
    const std::size_t nominal = lineStart + k * segment_bytes;
    const std::size_t from = nominal - segment_slack;
    const std::string near = text.text(from, segment_slack + 1);  // [from, nominal]
    for (std::size_t i = near.size() - 1; i > 0; --i) {
        if (near[i - 1] != ' ' && near[i - 1] != '\t') continue;
        // After a space, unless what follows belongs with it (a combining mark).
        if (isAscii(near[i]) || clusterStart(text, from, from + i, lineEnd) == from + i)
            return from + i;
    }
    if (const auto start = clusterStart(text, from, nominal, lineEnd)) return *start;
    std::size_t i = near.size() - 1;
    while (i > 0 && !startsCharacter(near[i])) --i;
    return from + i;
}

}  // namespace

segment_bounds segmentAt(const document::text_snapshot& text, std::size_t position) {
    position = std::min(position, text.size());
    segment_bounds s;
    s.line = text.line_of(position);
    const std::size_t lineStart = text.line_start(s.line);
    const std::size_t lineEnd = text.line_end(s.line);
    const std::size_t length = lineEnd - lineStart;
    const std::size_t count =
        std::max<std::size_t>(1, (length + segment_bytes - 1) / segment_bytes);
    const auto bound = [&](std::size_t k) {
        if (k == 0) return lineStart;
        if (k >= count) return lineEnd;
        return boundary(text, lineStart, lineEnd, k);
    };
    // Boundaries only move back from their nominal place, by less than a segment.
    std::size_t k = std::min((position - lineStart) / segment_bytes, count - 1);
    std::size_t end = bound(k + 1);
    if (k + 1 < count && end <= position) {
        ++k;
        end = bound(k + 1);
    }
    s.start = bound(k);
    s.end = end;
    s.first = k == 0;
    s.last = k + 1 == count;
    return s;
}

std::size_t bytesBeforeUnits(std::string_view bytes, std::size_t units) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!startsCharacter(bytes[i])) continue;
        if (seen >= units) return i;
        seen += static_cast<unsigned char>(bytes[i]) >= 0xF0 ? 2 : 1;
    }
    return bytes.size();
}

std::size_t unitsBeforeBytes(std::string_view bytes, std::size_t count) {
    count = std::min(count, bytes.size());
    std::size_t units = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!startsCharacter(bytes[i])) continue;
        units += static_cast<unsigned char>(bytes[i]) >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace kestrune::ui
