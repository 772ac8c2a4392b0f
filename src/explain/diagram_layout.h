// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/tree.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::explain {

struct point {
    double x = 0;
    double y = 0;
};

struct rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] double right() const { return x + width; }
    [[nodiscard]] double bottom() const { return y + height; }
    [[nodiscard]] bool contains(point p) const {
        return p.x >= x && p.x < right() && p.y >= y && p.y < bottom();
    }
    [[nodiscard]] bool contains(const rect& r) const {
        return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
    }
    [[nodiscard]] bool overlaps(const rect& r) const {
        return r.x < right() && x < r.right() && r.y < bottom() && y < r.bottom();
    }
};

/// How a box is drawn.
enum class box_style : std::uint8_t {
    terminal,    ///< the start and the end of the line
    text,        ///< characters to match as written
    character,   ///< one character of a kind: ".", a class, a property
    set,         ///< a set, its items listed in the box
    assertion,   ///< an anchor or boundary: matches no character
    reference,   ///< a backreference or a recursion
    other,       ///< a verb, a comment, a condition, an option setting
    group,       ///< a labelled frame around its content (groups, option groups, conditionals)
    lookaround,  ///< a labelled frame drawn dashed: a lookahead or lookbehind
    loop,        ///< a quantifier: no frame; its rails and count around its content
};

/// A box of the drawing; frames (group, lookaround, loop) enclose the boxes of their content.
struct box {
    std::uint32_t node = 0;  ///< the node it draws (the first of a run of characters)
    box_style style = box_style::text;
    rect place;
    std::string label;               ///< the box's text, or the frame's caption
    std::vector<std::string> items;  ///< a set's items, one a row under its label
    syntax::span where;              ///< the part of the pattern it draws
    unsigned depth = 0;              ///< frames around it
};

/// A rail: a line through the given points.
struct rail {
    std::vector<point> points;
};

/// Text on a rail: a quantifier's count.
struct note {
    point at;  ///< the text's top-left corner
    std::string text;
};

struct diagram {
    std::vector<box> boxes;  ///< frames before the boxes they enclose
    std::vector<rail> rails;
    std::vector<note> notes;
    double width = 0;
    double height = 0;

    /// The innermost box at `p`, if any (a frame counts where its content is not).
    [[nodiscard]] std::optional<std::size_t> box_at(point p) const;
};

/// The drawing's measures: the width of a text in the drawing's font and the line height.
struct metrics {
    std::function<double(std::string_view)> text_width;
    double line_height = 16;
};

/// Lays the tree out as a railroad diagram: a sequence left to right, alternatives stacked, a
/// quantifier as a loop under its content with its count (and laziness or possessiveness)
/// written on it and a bypass over it when it may match nothing, groups and lookarounds as
/// labelled frames, the rest as boxes. Coordinates start at (0, 0).
[[nodiscard]] diagram lay_out(const syntax::tree& t, const metrics& m);

/// A quantifier's count as the loop says it, e.g. "1–3 次，懒惰", "≥2 次，占有".
[[nodiscard]] std::string loop_text(const syntax::node& quantifier);

}  // namespace kestrune::explain
