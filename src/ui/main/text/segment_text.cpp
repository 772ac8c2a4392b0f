// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "segment_text.h"

#include <algorithm>
#include <string>

namespace kestrune::ui {

namespace {

/// Boundary `k` (0 < k < count) of a line [lineStart, lineEnd).
std::size_t boundary(const document::text_snapshot& text, std::size_t lineStart, std::size_t k) {
    const std::size_t nominal = lineStart + k * segment_bytes;
    const std::size_t from = nominal - segment_slack;
    const std::string near = text.text(from, segment_slack + 1);  // [from, nominal]
    for (std::size_t i = near.size() - 1; i > 0; --i)
        if (near[i - 1] == ' ' || near[i - 1] == '\t') return from + i;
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
        return boundary(text, lineStart, k);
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
