// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagram_layout.h"

#include <syntax/describe.h>

#include <algorithm>
#include <utility>

#include "diagram_labels.h"

namespace kestrune::explain {

using syntax::node;
using syntax::node_kind;
using syntax::tree;

namespace {

// The drawing's spacing, in the units of the metrics.
constexpr double box_padding = 8;     // left and right of a box's text
constexpr double item_gap = 16;       // rail between two items of a sequence
constexpr double branch_gap = 8;      // between two stacked alternatives
constexpr double branch_inset = 20;   // rails left and right of stacked alternatives
constexpr double loop_inset = 20;     // rails left and right of a repeated item
constexpr double bypass_height = 14;  // the rail over an item that may match nothing
constexpr double loop_drop = 10;      // the loop's rail under its item
constexpr double frame_padding = 8;   // inside a group's frame
// Used as both the width and the height of each mark in whole(), so the start and end marks are
// square.
constexpr double terminal_size = 14;  // the start and end marks
constexpr double margin = 10;         // around the whole drawing

// A laid-out fragment in its own coordinates, with the top-left corner at (0, 0). Parents move it
// into place with put(). Each builder step pushes its own frame box before it puts its content, so
// frames come before the boxes they enclose in the final list.
struct piece {
    double width = 0;
    double height = 0;
    double base = 0;  ///< the height of the rail that enters and leaves it
    std::vector<box> boxes;
    std::vector<rail> rails;
    std::vector<note> notes;
};

// Shifts every box, every rail point and every note of `from` by (dx, dy) and appends them to
// `into`. `deeper` is added to each box's depth: frames pass 1, so a box's depth counts the frames
// around it, and box_at relies on that count. The elements of `from` are moved out, so `from` must
// not be read afterwards.
void put(piece& into, piece&& from, double dx, double dy, unsigned deeper) {
    for (box& b : from.boxes) {
        b.place.x += dx;
        b.place.y += dy;
        b.depth += deeper;
        into.boxes.push_back(std::move(b));
    }
    for (rail& r : from.rails) {
        for (point& p : r.points) {
            p.x += dx;
            p.y += dy;
        }
        into.rails.push_back(std::move(r));
    }
    for (note& n : from.notes) {
        n.at.x += dx;
        n.at.y += dy;
        into.notes.push_back(std::move(n));
    }
}

// The node's text as written in the pattern, cut out by its byte span. std::string_view::substr
// throws std::out_of_range if byte_begin is past the end of the text.
std::string_view source(const tree& t, const node& n) {
    return std::string_view(t.text).substr(n.where.byte_begin,
                                           n.where.byte_end - n.where.byte_begin);
}

// Lays out the tree recursively, one piece per node. It keeps references to the tree and the
// metrics, so both must outlive it.
class builder {
public:
    builder(const tree& t, const metrics& m) : m_tree(t), m_metrics(m) {}

    piece build(std::uint32_t index) {
        const node& n = m_tree.at(index);
        switch (n.kind) {
            case node_kind::pattern:
                // The pattern node is drawn as its first child, so a pattern node needs at least
                // one child.
                return build(n.children.front());
            case node_kind::sequence:
                return sequence(n);
            case node_kind::alternation: {
                std::vector<piece> branches;
                for (const std::uint32_t child : n.children) branches.push_back(build(child));
                return stack(std::move(branches));
            }
            case node_kind::quantifier:
                return loop(n, index);
            case node_kind::capture:
                return frame(n, index, box_style::group,
                             "组 " + std::to_string(n.number) +
                                 (n.name.empty() ? "" : "「" + n.name + "」"));
            case node_kind::non_capture:
                return frame(n, index, box_style::group, "非捕获组");
            case node_kind::atomic:
                return frame(n, index, box_style::group, "原子组");
            case node_kind::branch_reset:
                return frame(n, index, box_style::group, "分支重置组");
            case node_kind::option_group:
                return frame(n, index, box_style::group, "(?" + n.name + ") 选项组");
            case node_kind::lookahead:
                return frame(n, index, box_style::lookaround,
                             n.negated ? "否定前瞻：后面不是" : "前瞻：后面是");
            case node_kind::lookbehind:
                return frame(n, index, box_style::lookaround,
                             n.negated ? "否定后顾：前面不是" : "后顾：前面是");
            case node_kind::conditional:
                return conditional(n, index);
            case node_kind::set:
                return set(n, index);
            default:
                // Every other kind (literals, classes, anchors, references and so on) becomes a
                // single box whose style and text come from diagram_labels.
                return leaf(index, detail::style_of(n), detail::label_of(m_tree, n), n.where);
        }
    }

    // Lays out the start mark, the pattern and the end mark in one row and surrounds them with the
    // margin. With a row 100 wide, the drawing is 120 wide and the row sits at (10, 10). Both
    // marks carry node index 0.
    piece whole() {
        std::vector<piece> parts;
        parts.push_back(leaf(0, box_style::terminal, "", {}, terminal_size, terminal_size));
        parts.push_back(build(0));
        parts.push_back(leaf(0, box_style::terminal, "", {}, terminal_size, terminal_size));
        // The end mark gets an empty span at the pattern's end, so it maps to the caret position
        // after the last character. The start mark keeps the empty default span.
        parts[2].boxes.front().where = {m_tree.root().where.byte_end, m_tree.root().where.byte_end,
                                        m_tree.root().where.char_end, m_tree.root().where.char_end};
        piece line = row(std::move(parts));
        piece out;
        out.width = line.width + 2 * margin;
        out.height = line.height + 2 * margin;
        // The row is placed `margin` down, so its rail moves down by the same amount.
        out.base = line.base + margin;
        put(out, std::move(line), margin, margin, 0);
        return out;
    }

private:
    [[nodiscard]] double text_width(std::string_view text) const {
        return m_metrics.text_width(text);
    }
    // With the default line height of 16, a box is 24 tall.
    [[nodiscard]] double box_height() const { return m_metrics.line_height + 8; }

    piece leaf(std::uint32_t index, box_style style, std::string label, syntax::span where,
               double width = -1, double height = -1) {
        piece p;
        // Without a given width, a box is its text plus padding on each side, but never narrower
        // than 24. A text 30 wide gives 46; a text 5 wide gives 24.
        p.width = width >= 0 ? width : std::max(24.0, text_width(label) + 2 * box_padding);
        p.height = height >= 0 ? height : box_height();
        // The rail enters and leaves at the box's vertical middle.
        p.base = p.height / 2;
        p.boxes.push_back(
            {index, style, {0, 0, p.width, p.height}, std::move(label), {}, where, 0});
        return p;
    }

    // Draws the set as one box: the header row, then one row per item, each item shown as its
    // source text. The box is as wide as the widest of these, plus padding. With three items and a
    // line height of 16, it is 24 + 48 = 72 tall.
    piece set(const node& n, std::uint32_t index) {
        std::vector<std::string> items;
        double widest = text_width(n.negated ? "非以下任一" : "以下任一");
        for (const std::uint32_t child : n.children) {
            items.emplace_back(source(m_tree, m_tree.at(child)));
            widest = std::max(widest, text_width(items.back()));
        }
        piece p = leaf(index, box_style::set, n.negated ? "非以下任一" : "以下任一", n.where,
                       widest + 2 * box_padding,
                       box_height() + m_metrics.line_height * static_cast<double>(items.size()));
        // The rail meets the middle of the header row, not the middle of the whole box. Here that
        // gives 12 instead of 36.
        p.base = box_height() / 2;
        p.boxes.front().items = std::move(items);
        return p;
    }

    // Items left to right on one rail.
    piece row(std::vector<piece> parts) {
        // With no parts, the result is a bare rail 32 wide at box height, so an empty branch or
        // group still has a line through it.
        piece out;
        if (parts.empty()) {
            out.width = item_gap * 2;
            out.height = box_height();
            out.base = out.height / 2;
            out.rails.push_back({{{0, out.base}, {out.width, out.base}}});
            return out;
        }
        // All parts are hung from the lowest rail among them. If the parts have bases 12 and 30,
        // the row's rail is at 30 and the first part moves down 18.
        for (const piece& p : parts) out.base = std::max(out.base, p.base);
        double x = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                // An item_gap of plain rail goes between each pair of items, but none at the row's
                // ends.
                out.rails.push_back({{{x, out.base}, {x + item_gap, out.base}}});
                x += item_gap;
            }
            const double y = out.base - parts[i].base;
            const double width = parts[i].width;
            out.height = std::max(out.height, y + parts[i].height);
            put(out, std::move(parts[i]), x, y, 0);
            x += width;
        }
        out.width = x;
        return out;
    }

    // Builds a row of the sequence's items. A run of two or more plain characters becomes one text
    // box. That box carries the first character's node index and spans from the first character's
    // start to the last character's end. For example, "ab" followed by "\d" gives a text box "ab"
    // and then the box for the digit.
    piece sequence(const node& n) {
        std::vector<piece> parts;
        const auto& items = n.children;
        for (std::size_t i = 0; i < items.size();) {
            // Plain characters one after the other make one box of text.
            std::size_t end = i + 1;
            const node& first = m_tree.at(items[i]);
            // Each following item is tested against the run's first item. The run ends at the
            // first item that is not a literal, is not printable, or has an ignore_case flag
            // different from the first's.
            while (end < items.size() && first.kind == node_kind::literal &&
                   m_tree.at(items[end]).kind == node_kind::literal &&
                   detail::printable(first.value) &&
                   detail::printable(m_tree.at(items[end]).value) &&
                   ((first.flags ^ m_tree.at(items[end]).flags) & syntax::ignore_case) == 0)
                ++end;
            // A single item, or an item that is not a literal, is built on its own so it keeps its
            // own style and label.
            if (end - i < 2) {
                parts.push_back(build(items[i]));
            } else {
                std::string text;
                for (std::size_t k = i; k < end; ++k)
                    detail::append_utf8(text, m_tree.at(items[k]).value);
                syntax::span where = first.where;
                where.byte_end = m_tree.at(items[end - 1]).where.byte_end;
                where.char_end = m_tree.at(items[end - 1]).where.char_end;
                parts.push_back(leaf(items[i], box_style::text, std::move(text), where));
            }
            i = end;
        }
        return row(std::move(parts));
    }

    // Alternatives stacked, joined by rails on the left and the right: the first branch's rail
    // runs straight through, a trunk goes down each side to the last branch, and a short rail
    // joins each other branch to the trunks (a thousand branches make no thousand long rails).
    piece stack(std::vector<piece> branches) {
        // Every branch is placed branch_inset in from the left. The trunks run at branch_inset / 2
        // from each edge. With a widest branch of 60, the stack is 100 wide and its trunks are at
        // x = 10 and x = 90.
        piece out;
        double inner = 0;
        for (const piece& b : branches) inner = std::max(inner, b.width);
        out.width = inner + 2 * branch_inset;
        const double left = branch_inset / 2;
        const double right = out.width - branch_inset / 2;
        double y = 0;
        for (std::size_t i = 0; i < branches.size(); ++i) {
            const double rail_y = y + branches[i].base;
            const double end = branch_inset + branches[i].width;
            if (i == 0) {
                // The stack's own rail is the first branch's rail, so the stack lines up with its
                // neighbours through its top branch.
                out.base = rail_y;
                out.rails.push_back({{{0, rail_y}, {branch_inset, rail_y}}});
                out.rails.push_back({{{end, rail_y}, {out.width, rail_y}}});
            } else {
                out.rails.push_back({{{left, rail_y}, {branch_inset, rail_y}}});
                // A branch narrower than the widest one gets a longer right-hand rail. That rail
                // fills the gap out to the trunk.
                out.rails.push_back({{{end, rail_y}, {right, rail_y}}});
            }
            // The trunks are drawn only once, on reaching the last branch, from the top rail down
            // to that branch's rail. A single branch gets no trunks.
            if (i + 1 == branches.size() && i > 0) {
                out.rails.push_back({{{left, out.base}, {left, rail_y}}});
                out.rails.push_back({{{right, out.base}, {right, rail_y}}});
            }
            const double height = branches[i].height;
            put(out, std::move(branches[i]), branch_inset, y, 0);
            y += height + branch_gap;
        }
        // The trailing gap added after the last branch is taken back. Two branches 24 tall make a
        // stack 24 + 8 + 24 = 56 tall.
        out.height = y - branch_gap;
        return out;
    }

    // Draws a quantifier around its content. The content sits loop_inset in from the left. When
    // the minimum is 0, a bypass band is reserved above the content. The count is written under
    // the content, or under the loop rail when there is one. The piece is at least as wide as the
    // count text plus the insets.
    piece loop(const node& n, std::uint32_t index) {
        piece content = build(n.children.front());
        const std::string count = loop_text(n);
        const double note_width = text_width(count);
        piece out;
        // Only a minimum of 0 needs the bypass, so only then does the content move down by
        // bypass_height.
        const double top = n.min == 0 ? bypass_height : 0;
        out.width = std::max(content.width + 2 * loop_inset, note_width + 2 * loop_inset);
        out.base = top + content.base;
        const double right = out.width;
        const double content_right = loop_inset + content.width;
        const double content_bottom = top + content.height;
        // The quantifier's box is pushed first, so it precedes its content's boxes. Its rectangle
        // is filled in only after the piece's full size is known.
        out.boxes.push_back({index, box_style::loop, {}, count, {}, n.where, 0});
        out.rails.push_back({{{0, out.base}, {loop_inset, out.base}}});
        out.rails.push_back({{{content_right, out.base}, {right, out.base}}});
        double note_y = content_bottom + 2;
        // The loop-back rail goes right, down under the content, left, and back up, at loop_inset
        // / 2 from each side. It appears only when the maximum is above 1: a{2,3} gets one, but a?
        // (min 0, max 1) does not.
        if (n.max > 1) {
            const double loop_y = content_bottom + loop_drop;
            out.rails.push_back({{{right - loop_inset / 2, out.base},
                                  {right - loop_inset / 2, loop_y},
                                  {loop_inset / 2, loop_y},
                                  {loop_inset / 2, out.base}}});
            note_y = loop_y + 2;
        }
        // The bypass runs over the content at y = 7, and at loop_inset / 4 (5) from each side,
        // which is outside the loop rail at 10.
        if (n.min == 0)
            out.rails.push_back({{{loop_inset / 4, out.base},
                                  {loop_inset / 4, bypass_height / 2},
                                  {right - loop_inset / 4, bypass_height / 2},
                                  {right - loop_inset / 4, out.base}}});
        out.notes.push_back({{loop_inset, note_y}, count});
        // For content 24 tall with min 1 and max 3, and a line height of 16, the loop rail is at
        // 34, the note is at 36, and the piece is 54 tall.
        out.height = note_y + m_metrics.line_height + 2;
        put(out, std::move(content), loop_inset, top, 1);
        // The quantifier box covers the whole piece, count included. A point on the count or on
        // the rails therefore finds the quantifier, while its content, which is one frame deeper,
        // wins inside its own area.
        out.boxes.front().place = {0, 0, out.width, out.height};
        return out;
    }

    // Wraps the content in a labelled frame. A caption band (line height + 4) runs across the top,
    // and the content is indented frame_padding and placed one frame deeper. The frame is wide
    // enough for the caption as well as the content, and short rails join its edges to the
    // content's rail.
    piece framed(piece content, std::uint32_t index, const node& n, box_style style,
                 std::string caption) {
        piece out;
        const double caption_height = m_metrics.line_height + 4;
        out.width =
            std::max(content.width + 2 * frame_padding, text_width(caption) + 2 * frame_padding);
        out.height = caption_height + content.height + frame_padding;
        out.base = caption_height + content.base;
        out.boxes.push_back(
            {index, style, {0, 0, out.width, out.height}, std::move(caption), {}, n.where, 0});
        out.rails.push_back({{{0, out.base}, {frame_padding, out.base}}});
        out.rails.push_back({{{frame_padding + content.width, out.base}, {out.width, out.base}}});
        put(out, std::move(content), frame_padding, caption_height, 1);
        return out;
    }

    piece frame(const node& n, std::uint32_t index, box_style style, std::string caption) {
        // Only the first child is drawn; a group with no children gets an empty rail.
        piece content = n.children.empty() ? row({}) : build(n.children.front());
        return framed(std::move(content), index, n, style, std::move(caption));
    }

    // The condition, then the branch taken when it holds, over the branch taken otherwise.
    piece conditional(const node& n, std::uint32_t index) {
        std::vector<piece> branches;
        std::vector<piece> first;
        const node& condition = m_tree.at(n.children[0]);
        // A lookaround condition is drawn as its own dashed frame. Any other condition becomes a
        // single box with the describe() text.
        if (condition.kind == node_kind::lookahead || condition.kind == node_kind::lookbehind)
            first.push_back(build(n.children[0]));
        else
            first.push_back(leaf(n.children[0], box_style::other,
                                 syntax::describe(m_tree, condition), condition.where));
        if (n.children.size() > 1) first.push_back(build(n.children[1]));
        branches.push_back(row(std::move(first)));
        // Without a third child, the lower branch is an empty rail, so the diagram shows that a
        // failed condition passes straight on.
        branches.push_back(n.children.size() > 2 ? build(n.children[2]) : row({}));
        return framed(stack(std::move(branches)), index, n, box_style::group, "条件分组");
    }

    const tree& m_tree;
    const metrics& m_metrics;
};

}  // namespace

// Scans every box and keeps the deepest one that contains `p` (the rectangle's right and bottom
// edges are excluded). On equal depth the later box wins. Frames come before their content, so a
// frame is chosen only where none of its content is. Returns nothing if no box contains the point.
std::optional<std::size_t> diagram::box_at(point p) const {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].place.contains(p)) continue;
        if (!found || boxes[i].depth >= boxes[*found].depth) found = i;
    }
    return found;
}

// Copies the laid-out boxes, rails and notes into the diagram in the order they were built, so the
// frames-first order that box_at depends on is kept.
diagram lay_out(const tree& t, const metrics& m) {
    builder b(t, m);
    piece whole = b.whole();
    return {std::move(whole.boxes), std::move(whole.rails), std::move(whole.notes), whole.width,
            whole.height};
}

}  // namespace kestrune::explain
