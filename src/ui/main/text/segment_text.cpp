// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "segment_text.h"

#include <unicode/uchar.h>

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::ui {

namespace {

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

/// Bytes read after a place to judge it: the character that starts there, and then some.
constexpr std::size_t read_after = 16;

/// The code points of `units` with the UTF-16 index each starts at.
struct Decoded {
    std::vector<char32_t> points;
    std::vector<qsizetype> index;
};

Decoded decode(const QString& units) {
    Decoded d;
    for (qsizetype i = 0; i < units.size();) {
        const char32_t c = units.at(i).isHighSurrogate() && i + 1 < units.size() &&
                                   units.at(i + 1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(units.at(i), units.at(i + 1))
                               : units.at(i).unicode();
        d.points.push_back(c);
        d.index.push_back(i);
        i += c > 0xFFFF ? 2 : 1;
    }
    return d;
}

/// True when a grapheme cluster starts between `before` and `after` whatever precedes
/// `before`: no rule that joins characters can reach across such a pair. Every other boundary
/// is judged from a place like this one, or from the line's start.
bool certainBreak(char32_t before, char32_t after) {
    const auto kind = [](char32_t c) {
        return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    };
    const int b = kind(before);
    const int a = kind(after);
    // `after` continues whatever is before it; `before` joins what follows (a prefix, a joiner
    // before a pictograph).
    if (a == U_GCB_EXTEND || a == U_GCB_ZWJ || a == U_GCB_SPACING_MARK) return false;
    if (b == U_GCB_PREPEND || b == U_GCB_CR) return false;
    if (b == U_GCB_ZWJ &&
        u_hasBinaryProperty(static_cast<UChar32>(after), UCHAR_EXTENDED_PICTOGRAPHIC))
        return false;
    // Hangul jamo join into syllables; regional indicators pair up, counted from their run's
    // start.
    if (b == U_GCB_L && (a == U_GCB_L || a == U_GCB_V || a == U_GCB_LV || a == U_GCB_LVT))
        return false;
    if ((b == U_GCB_LV || b == U_GCB_V) && (a == U_GCB_V || a == U_GCB_T)) return false;
    if ((b == U_GCB_LVT || b == U_GCB_T) && a == U_GCB_T) return false;
    return !(b == U_GCB_REGIONAL_INDICATOR && a == U_GCB_REGIONAL_INDICATOR);
}

/// Whole characters of the line [lineStart, lineEnd) in bytes [from, to), widened to whole
/// characters: a partial one at the start goes, and the last one unless the line ends with it.
struct Window {
    std::size_t from = 0;
    std::string bytes;
};

Window readWindow(const document::text_snapshot& text, std::size_t from, std::size_t to,
                  std::size_t lineEnd) {
    Window w{from, text.text(from, to - from)};
    std::size_t skip = 0;
    while (skip < w.bytes.size() && !startsCharacter(w.bytes[skip])) ++skip;
    w.bytes.erase(0, skip);
    w.from += skip;
    if (to < lineEnd && !w.bytes.empty()) {
        std::size_t last = w.bytes.size() - 1;
        while (last > 0 && !startsCharacter(w.bytes[last])) --last;
        w.bytes.resize(last);
    }
    return w;
}

bool isRegionalIndicator(std::string_view bytes) {
    // U+1F1E6..U+1F1FF: F0 9F 87 A6..BF
    return bytes.size() >= 4 && bytes.substr(0, 3) == "\xF0\x9F\x87" &&
           static_cast<unsigned char>(bytes[3]) >= 0xA6 &&
           static_cast<unsigned char>(bytes[3]) <= 0xBF;
}

/// Regional indicators that run back from `position` in the line: they pair up from the run's
/// start, so a run of any length is counted, four bytes each, a block at a time.
std::size_t indicatorsBefore(const document::text_snapshot& text, std::size_t lineStart,
                             std::size_t position) {
    constexpr std::size_t block = 4 * 1024;
    std::size_t count = 0;
    while (position - lineStart >= 4) {
        const std::size_t from = position - std::min(block, (position - lineStart) / 4 * 4);
        const std::string bytes = text.text(from, position - from);
        std::size_t at = bytes.size();
        while (at >= 4 && isRegionalIndicator(std::string_view(bytes).substr(at - 4))) {
            at -= 4;
            ++count;
        }
        if (at > 0) break;
        position = from;
    }
    return count;
}

/// The last grapheme cluster boundary at or before `position` (a character's start) in the
/// line [lineStart, lineEnd). The bytes before it are read back, twice as far each time, until
/// a place where a cluster surely starts, so a cluster of any length is found whole.
std::size_t clusterStart(const document::text_snapshot& text, std::size_t lineStart,
                         std::size_t position, std::size_t lineEnd) {
    if (position <= lineStart || position >= lineEnd) return position;
    // Between two ASCII characters there is always a boundary (a line holds no CR LF).
    if (isAscii(text.at(position - 1)) && isAscii(text.at(position))) return position;
    if (position >= lineStart + 4 && isRegionalIndicator(text.text(position - 4, 8)) &&
        isRegionalIndicator(text.text(position, 4)))
        return indicatorsBefore(text, lineStart, position) % 2 == 0 ? position : position - 4;
    for (std::size_t before = 64;; before *= 2) {
        const std::size_t from = std::max(lineStart, position - std::min(position, before));
        const Window w = readWindow(text, from, std::min(lineEnd, position + read_after), lineEnd);
        const QString units = QString::fromUtf8(w.bytes.data(), std::ssize(w.bytes));
        const Decoded d = decode(units);
        // The first place in what was read from which the boundaries are sure.
        std::optional<qsizetype> anchor;
        if (w.from == lineStart) anchor = 0;
        const qsizetype at = static_cast<qsizetype>(unitsBeforeBytes(w.bytes, position - w.from));
        for (std::size_t i = 1; !anchor && i < d.points.size() && d.index[i] <= at; ++i)
            if (certainBreak(d.points[i - 1], d.points[i])) anchor = d.index[i];
        if (!anchor) {
            if (from == lineStart) return lineStart;  // not reached: the line's start is sure
            continue;
        }
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, units.mid(*anchor));
        finder.setPosition(at - *anchor);
        const qsizetype found = finder.isAtBoundary() ? at - *anchor : finder.toPreviousBoundary();
        return w.from + bytesBeforeUnits(w.bytes, static_cast<std::size_t>(
                                                      *anchor + std::max<qsizetype>(found, 0)));
    }
}

/// The first grapheme cluster boundary after `position` (a character's start, before the
/// line's end), read forward twice as far each time until the cluster there ends.
std::size_t clusterEnd(const document::text_snapshot& text, std::size_t lineStart,
                       std::size_t position, std::size_t lineEnd) {
    if (position >= lineEnd) return lineEnd;
    if (position + 1 < lineEnd && isAscii(text.at(position)) && isAscii(text.at(position + 1)))
        return position + 1;
    const std::size_t start = std::min(position, clusterStart(text, lineStart, position, lineEnd));
    for (std::size_t after = 64;; after *= 2) {
        const std::size_t to = std::min(lineEnd, position + after);
        const Window w = readWindow(text, start, to, lineEnd);
        const QString units = QString::fromUtf8(w.bytes.data(), std::ssize(w.bytes));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, units);
        finder.setPosition(static_cast<qsizetype>(unitsBeforeBytes(w.bytes, position - start)));
        const qsizetype next = finder.toNextBoundary();
        // A boundary at the end of what was read is sure only at the line's end.
        if (next > 0 && (next < units.size() || to == lineEnd))
            return start + bytesBeforeUnits(w.bytes, static_cast<std::size_t>(next));
        if (to == lineEnd) return lineEnd;
    }
}

std::size_t nominalPlace(std::size_t lineStart, std::size_t k) {
    return lineStart + k * segment_bytes;
}

/// Boundary `k` (0 < k < count) of a line [lineStart, lineEnd): after a space close before its
/// nominal place when there is one, else at the last cluster boundary at or before that place
/// (far before it when a long cluster covers it).
std::size_t boundary(const document::text_snapshot& text, std::size_t lineStart,
                     std::size_t lineEnd, std::size_t k) {
    const std::size_t nominal = nominalPlace(lineStart, k);
    const std::size_t from = nominal - segment_slack;
    const std::string near = text.text(from, segment_slack + 1);  // [from, nominal]
    for (std::size_t i = near.size() - 1; i > 0; --i) {
        if (near[i - 1] != ' ' && near[i - 1] != '\t') continue;
        // After a space, unless what follows belongs with it (a combining mark).
        if (isAscii(near[i]) || clusterStart(text, lineStart, from + i, lineEnd) == from + i)
            return from + i;
    }
    std::size_t i = near.size() - 1;
    while (i > 0 && !startsCharacter(near[i])) --i;
    return clusterStart(text, lineStart, from + i, lineEnd);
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
    // A position inside a character (a place found by arithmetic) belongs where the character
    // does.
    while (position > lineStart && position < lineEnd && !startsCharacter(text.at(position)))
        --position;
    std::size_t k = std::min((position - lineStart) / segment_bytes, count - 1);
    if (k + 1 < count && position < lineEnd) {
        // No boundary falls inside the cluster that holds `position`: the nominal places inside
        // it have their boundaries at or before its start, the last of them the segment's.
        const std::size_t end = clusterEnd(text, lineStart, position, lineEnd);
        k = std::max(k, std::min((end - lineStart - 1) / segment_bytes, count - 1));
    }
    // Otherwise boundaries move back from their nominal places by less than a segment.
    std::size_t end = bound(k + 1);
    if (k + 1 < count && end <= position) {
        ++k;
        end = bound(k + 1);
    }
    s.start = bound(k);
    s.end = end;
    s.first = s.start == lineStart;
    s.last = k + 1 >= count;
    // The end was judged on the bytes up to a little past its nominal place.
    s.reach = s.last ? lineEnd : nominalPlace(lineStart, k + 1) + read_after;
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
