// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A line is laid out in segments of at most `segment_bytes`, so that a very long line costs
// only the segments in sight. Each boundary is found near its nominal place (every
// `segment_bytes` from the line's start), after a space when there is one close before it,
// else between grapheme clusters (a letter with its combining marks, an emoji with its
// modifiers stay in one segment, however long the cluster: a segment then holds it whole); so
// the segment that holds a position is found without reading the line from its start.

#include <document/text_document.h>

#include <cstddef>
#include <string_view>

namespace kestrune::ui {

inline constexpr std::size_t segment_bytes = 4096;
/// How far before its nominal place a boundary looks for a space.
inline constexpr std::size_t segment_slack = 512;

struct segment_bounds {
    std::size_t line = 0;   ///< the line it belongs to
    std::size_t start = 0;  ///< bytes [start, end) of the text, never a line break
    std::size_t end = 0;
    bool first = true;  ///< first segment of its line
    bool last = true;   ///< last segment of its line
    /// The bounds were judged on bytes before this one: an edit at or after it keeps them.
    std::size_t reach = 0;
};

/// The segment that holds caret position `position`: a position on a boundary inside a line
/// belongs to the segment it starts, the end of a line to the line's last segment.
[[nodiscard]] segment_bounds segmentAt(const document::text_snapshot& text, std::size_t position);

/// Bytes of `bytes` (UTF-8) before UTF-16 unit `units`, and the reverse.
[[nodiscard]] std::size_t bytesBeforeUnits(std::string_view bytes, std::size_t units);
[[nodiscard]] std::size_t unitsBeforeBytes(std::string_view bytes, std::size_t count);

/// True when byte `c` starts a UTF-8 character (or is ASCII).
[[nodiscard]] constexpr bool startsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

}  // namespace kestrune::ui
