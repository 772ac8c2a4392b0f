// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "piece_tree.h"

#include <algorithm>

#include "byte_scan.h"

namespace kestrune::document::detail {
namespace {

// A fresh node whose totals are its children's totals plus its own piece, with a height one above
// the taller child; the children are shared, not copied.
tree_ptr node(tree_ptr left, piece value, tree_ptr right) {
    auto t = std::make_shared<tree>();
    t->bytes = bytes_of(left) + value.size + bytes_of(right);
    t->lines = lines_of(left) + value.lines + lines_of(right);
    t->units = units_of(left) + value.units + units_of(right);
    t->pieces = (left ? left->pieces : 0) + 1 + (right ? right->pieces : 0);
    t->height = std::max(height_of(left), height_of(right)) + 1;
    t->left = std::move(left);
    t->right = std::move(right);
    t->value = std::move(value);
    return t;
}

// New nodes replace t and its right child, which stay unchanged for older roots; t must have a
// right child.
tree_ptr rotate_left(const tree_ptr& t) {
    const tree_ptr& r = t->right;
    return node(node(t->left, t->value, r->left), r->value, r->right);
}

tree_ptr rotate_right(const tree_ptr& t) {
    const tree_ptr& l = t->left;
    return node(l->left, l->value, node(l->right, t->value, t->right));
}

/// A node over subtrees whose heights differ by at most two, rotated back into balance.
tree_ptr balanced(const tree_ptr& left, const piece& value, const tree_ptr& right) {
    // The caller guarantees the heights differ by at most two, so one single or one double
    // rotation restores the AVL rule.
    const int hl = height_of(left);
    const int hr = height_of(right);
    if (hl > hr + 1) {
        // A single rotation is enough when the outer grandchild is at least as tall as the inner
        // one; otherwise the inner one is first rotated outward.
        if (height_of(left->left) >= height_of(left->right))
            return rotate_right(node(left, value, right));
        return rotate_right(node(rotate_left(left), value, right));
    }
    if (hr > hl + 1) {
        if (height_of(right->right) >= height_of(right->left))
            return rotate_left(node(left, value, right));
        return rotate_left(node(left, value, rotate_right(right)));
    }
    return node(left, value, right);
}

tree_ptr build_range(const std::vector<piece>& pieces, std::size_t begin, std::size_t end) {
    // Rooting each range at its middle piece keeps the two sides within one node of each other, so
    // no rotation is needed. For example, 5 pieces root at index 2, with [0,2) and [3,5) below it.
    if (begin == end) return nullptr;
    const std::size_t middle = begin + (end - begin) / 2;
    return node(build_range(pieces, begin, middle), pieces[middle],
                build_range(pieces, middle + 1, end));
}

std::pair<tree_ptr, piece> pop_first(const tree_ptr& t) {
    // The leftmost node's right subtree takes its place, and join rebalances each level on the way
    // back up.
    if (!t->left) return {t->right, t->value};
    auto [rest, first] = pop_first(t->left);
    return {join(rest, t->value, t->right), std::move(first)};
}

}  // namespace

piece make_piece(std::shared_ptr<const void> owner, const char* data, std::size_t size,
                 const std::string* whole) {
    // Pieces are scanned once, here. Every later count reads these stored totals or derives them
    // by subtraction.
    const byte_counts counts = count_bytes(data, size);
    return {std::move(owner), data, size, counts.lines, counts.units, whole};
}

std::pair<piece, piece> split_piece(const piece& p, std::size_t at) {
    piece first = p;
    piece second = p;
    first.size = at;
    second.data = p.data + at;
    second.size = p.size - at;
    // Count the smaller part; the other is the difference.
    const bool count_first = at <= p.size - at;
    const piece& counted = count_first ? first : second;
    piece& other = count_first ? second : first;
    const byte_counts counts = count_bytes(counted.data, counted.size);
    (count_first ? first : second).lines = counts.lines;
    (count_first ? first : second).units = counts.units;
    // The subtraction holds because both counts add up over any cut. Units are charged to lead
    // bytes, so even a cut inside a character splits them exactly.
    other.lines = p.lines - counts.lines;
    other.units = p.units - counts.units;
    return {std::move(first), std::move(second)};
}

tree_ptr build(const std::vector<piece>& pieces) {
    return build_range(pieces, 0, pieces.size());
}

std::vector<piece> cut_buffer(const std::shared_ptr<const std::string>& buffer) {
    std::vector<piece> pieces;
    const std::string& text = *buffer;
    pieces.reserve(text.size() / largest_piece + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        // A piece that has not reached the end of the text ends after at most largest_piece bytes.
        std::size_t end = std::min(start + largest_piece, text.size());
        // End on a character boundary (a character is at most four bytes long).
        std::size_t boundary = end;
        // Step back over at most three continuation bytes, and never down to start, so the piece
        // keeps at least one byte.
        while (boundary < text.size() && boundary > start + 1 && end - boundary < 4 &&
               is_continuation(text[boundary]))
            --boundary;
        // The end moves only when a lead byte was found. A run of more than three continuation
        // bytes keeps the hard cut, and the text's end needs no adjustment. For example, a
        // three-byte character starting at 16383 makes the first piece [0, 16383).
        if (boundary < text.size() && !is_continuation(text[boundary])) end = boundary;
        // Every piece shares ownership of the buffer and points to it as a whole string.
        pieces.push_back(make_piece(buffer, text.data() + start, end - start, &text));
        start = end;
    }
    return pieces;
}

tree_ptr join(const tree_ptr& left, const piece& middle, const tree_ptr& right) {
    const int hl = height_of(left);
    const int hr = height_of(right);
    // When left is more than one taller, descend its right spine until the heights meet, then
    // rebalance on each level back up. The cost is the difference in heights.
    if (hl > hr + 1) return balanced(left->left, left->value, join(left->right, middle, right));
    if (hr > hl + 1) return balanced(join(left, middle, right->left), right->value, right->right);
    // Heights within one of each other can take the middle piece as their root directly.
    return node(left, middle, right);
}

tree_ptr concat(const tree_ptr& left, const tree_ptr& right) {
    if (!left) return right;
    if (!right) return left;
    // The first piece of right becomes the middle that join needs.
    auto [rest, first] = pop_first(right);
    return join(left, first, rest);
}

std::pair<tree_ptr, tree_ptr> split(const tree_ptr& t, std::size_t offset) {
    if (!t) return {nullptr, nullptr};
    const std::size_t before = bytes_of(t->left);
    if (offset <= before) {
        // A cut exactly at this piece's start splits no piece; rejoining the piece with the right
        // subtree rebalances it.
        if (offset == before) return {t->left, join(nullptr, t->value, t->right)};
        auto [l, r] = split(t->left, offset);
        return {std::move(l), join(r, t->value, t->right)};
    }
    const std::size_t after = before + t->value.size;
    // An offset at the piece's end goes to the right subtree as offset 0, which returns nothing on
    // its left.
    if (offset >= after) {
        auto [l, r] = split(t->right, offset - after);
        return {join(t->left, t->value, l), std::move(r)};
    }
    // Only a cut strictly inside a piece splits it.
    auto [first, second] = split_piece(t->value, offset - before);
    return {join(t->left, first, nullptr), join(nullptr, second, t->right)};
}

std::pair<tree_ptr, piece> pop_last(const tree_ptr& t) {
    // The mirror of pop_first: t must not be empty.
    if (!t->right) return {t->left, t->value};
    auto [rest, last] = pop_last(t->right);
    return {join(t->left, t->value, rest), std::move(last)};
}

// An offset past the end runs off the right edge with the full totals, which is the clamp.
position_counts counts_before(const tree_ptr& root, std::size_t offset) {
    position_counts counts;
    const tree* t = root.get();
    while (t) {
        const std::size_t before = bytes_of(t->left);
        // An offset equal to the left size counts the whole left subtree and goes on into this
        // piece.
        if (offset < before) {
            t = t->left.get();
            continue;
        }
        counts.lines += lines_of(t->left);
        counts.units += units_of(t->left);
        offset -= before;
        // Only the first offset bytes of this one piece are scanned, at most largest_piece for
        // pieces cut from a buffer.
        if (offset < t->value.size) {
            const byte_counts part = count_bytes(t->value.data, offset);
            counts.lines += part.lines;
            counts.units += part.units;
            return counts;
        }
        counts.lines += t->value.lines;
        counts.units += t->value.units;
        offset -= t->value.size;
        t = t->right.get();
    }
    return counts;
}

std::size_t offset_after_line_break(const tree_ptr& root, std::size_t nth) {
    std::size_t offset = 0;
    const tree* t = root.get();
    while (t) {
        // nth 0 always goes left and ends at offset 0; a nth past the last break runs off the
        // right edge and gives the total size.
        if (nth <= lines_of(t->left)) {
            t = t->left.get();
            continue;
        }
        nth -= lines_of(t->left);
        offset += bytes_of(t->left);
        if (nth <= t->value.lines)
            return offset + find_line_break(t->value.data, t->value.size, nth) + 1;
        nth -= t->value.lines;
        offset += t->value.size;
        t = t->right.get();
    }
    return offset;
}

std::size_t offset_of_units(const tree_ptr& root, std::size_t units) {
    std::size_t offset = 0;
    const tree* t = root.get();
    while (t) {
        if (units < units_of(t->left)) {
            t = t->left.get();
            continue;
        }
        units -= units_of(t->left);
        offset += bytes_of(t->left);
        // A count that ends exactly at a piece's end goes right, so the result is the next piece's
        // start or the total size.
        if (units < t->value.units)
            return offset + detail::offset_of_units(t->value.data, t->value.size, units);
        units -= t->value.units;
        offset += t->value.size;
        t = t->right.get();
    }
    return offset;
}

char byte_at(const tree_ptr& root, std::size_t offset) {
    const tree* t = root.get();
    while (t) {
        const std::size_t before = bytes_of(t->left);
        if (offset < before) {
            t = t->left.get();
            continue;
        }
        offset -= before;
        if (offset < t->value.size) return t->value.data[offset];
        offset -= t->value.size;
        t = t->right.get();
    }
    // Reached only for an offset at or past the size.
    return '\0';
}

bool visit_range(const tree_ptr& t, std::size_t offset, std::size_t length,
                 const std::function<bool(std::string_view)>& visit) {
    if (!t || length == 0) return true;
    const std::size_t before = bytes_of(t->left);
    if (offset < before) {
        if (!visit_range(t->left, offset, length, visit)) return false;
        // The left subtree supplied everything from offset up to this piece; the rest continues
        // from the piece's start.
        const std::size_t done = std::min(length, before - offset);
        length -= done;
        offset = before;
        if (length == 0) return true;
    }
    // When offset lies past this piece, in_piece is at least its size and the piece is skipped.
    const std::size_t in_piece = offset - before;
    if (in_piece < t->value.size) {
        const std::size_t take = std::min(length, t->value.size - in_piece);
        // visit receives views into the piece's buffer. A false from it stops the walk and passes
        // up through every level.
        if (!visit(t->value.bytes().substr(in_piece, take))) return false;
        length -= take;
        offset += take;
    }
    const std::size_t after = before + t->value.size;
    // The right subtree takes the offset relative to its own start; with nothing left to read the
    // call returns at once.
    return visit_range(t->right, offset - after, length, visit);
}

const piece* single_buffer(const tree_ptr& root) {
    if (!root) return nullptr;
    const tree* first = root.get();
    while (first->left) first = first->left.get();
    const std::string* whole = first->value.whole;
    // A quick test before the full walk: the first piece must start the buffer, and the tree must
    // hold exactly as many bytes as the buffer.
    if (!whole || whole->size() != root->bytes || first->value.data != whole->data())
        return nullptr;
    // Every piece follows the one before in the same buffer.
    const char* next = whole->data();
    bool follows = true;
    // Every piece must point into the same buffer right where the one before it ended, which is
    // one walk over all pieces.
    for_each(root, [&](const piece& p) {
        follows = follows && p.whole == whole && p.data == next;
        next += p.size;
    });
    // The pointer is into a node of root, valid while that tree is held.
    return follows ? &first->value : nullptr;
}

void for_each(const tree_ptr& t, const std::function<void(const piece&)>& visit) {
    if (!t) return;
    for_each(t->left, visit);
    visit(t->value);
    for_each(t->right, visit);
}

}  // namespace kestrune::document::detail
