// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pieces of one state of the text in a persistent AVL tree. A piece is a stretch of an
// immutable buffer; a node never changes once made, so an edit copies only the path it
// changes (O(log n) nodes) and every older state stays whole for whoever holds its root.
// Each node adds up bytes, line breaks and UTF-16 units over its subtree, so positions and
// lines are found by one descent.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::document::detail {

/// Pieces cut from a large buffer hold at most this many bytes, so splitting a piece or
/// finding a line or position inside one scans a bounded stretch.
inline constexpr std::size_t largest_piece = 16 * 1024;

struct piece {
    std::shared_ptr<const void> owner;  ///< keeps the bytes alive
    const char* data = nullptr;
    std::size_t size = 0;
    std::size_t lines = 0;  ///< LF bytes in the piece
    std::size_t units = 0;  ///< UTF-16 units in the piece
    /// The buffer when it is a whole std::string (loaded or pasted text), for handing it out
    /// without a copy; nullptr for typed text.
    const std::string* whole = nullptr;

    [[nodiscard]] std::string_view bytes() const { return {data, size}; }
};

/// A piece cut from `owner`'s bytes [data, data + size), counted here.
[[nodiscard]] piece make_piece(std::shared_ptr<const void> owner, const char* data,
                               std::size_t size, const std::string* whole);
/// The first `at` bytes of `p` and the rest, each counted (the smaller part is scanned).
[[nodiscard]] std::pair<piece, piece> split_piece(const piece& p, std::size_t at);

struct tree;
using tree_ptr = std::shared_ptr<const tree>;

struct tree {
    tree_ptr left;
    tree_ptr right;
    piece value;
    std::size_t bytes = 0;  ///< over the subtree
    std::size_t lines = 0;
    std::size_t units = 0;
    std::size_t pieces = 0;
    int height = 1;
};

[[nodiscard]] inline std::size_t bytes_of(const tree_ptr& t) {
    return t ? t->bytes : 0;
}
[[nodiscard]] inline std::size_t lines_of(const tree_ptr& t) {
    return t ? t->lines : 0;
}
[[nodiscard]] inline std::size_t units_of(const tree_ptr& t) {
    return t ? t->units : 0;
}
[[nodiscard]] inline int height_of(const tree_ptr& t) {
    return t ? t->height : 0;
}

/// A balanced tree of `pieces` in order: O(pieces).
[[nodiscard]] tree_ptr build(const std::vector<piece>& pieces);
/// The pieces of `buffer`, each at most `largest_piece` bytes and ending on a character
/// boundary, counted in one pass.
[[nodiscard]] std::vector<piece> cut_buffer(const std::shared_ptr<const std::string>& buffer);
/// Everything in `left`, then `middle`, then everything in `right`: O(log n).
[[nodiscard]] tree_ptr join(const tree_ptr& left, const piece& middle, const tree_ptr& right);
/// `left` then `right`: O(log n).
[[nodiscard]] tree_ptr concat(const tree_ptr& left, const tree_ptr& right);
/// The first `offset` bytes and the rest: O(log n) plus one piece split.
[[nodiscard]] std::pair<tree_ptr, tree_ptr> split(const tree_ptr& t, std::size_t offset);
/// `t` without its last piece, and that piece (`t` is not empty).
[[nodiscard]] std::pair<tree_ptr, piece> pop_last(const tree_ptr& t);

/// The counts of the bytes before `offset` (clamped).
struct position_counts {
    std::size_t lines = 0;
    std::size_t units = 0;
};
[[nodiscard]] position_counts counts_before(const tree_ptr& t, std::size_t offset);
/// The offset just past the `nth` LF (from 1), or the size when there are fewer.
[[nodiscard]] std::size_t offset_after_line_break(const tree_ptr& t, std::size_t nth);
/// The offset of the character boundary with `units` UTF-16 units before it (clamped).
[[nodiscard]] std::size_t offset_of_units(const tree_ptr& t, std::size_t units);
/// The byte at `offset` (< size).
[[nodiscard]] char byte_at(const tree_ptr& t, std::size_t offset);
/// Calls `visit` with the bytes [offset, offset + length) piece by piece; false stops it.
/// Returns false when stopped.
bool visit_range(const tree_ptr& t, std::size_t offset, std::size_t length,
                 const std::function<bool(std::string_view)>& visit);
/// The first piece when the whole text is one whole std::string buffer, in order; else nullptr.
[[nodiscard]] const piece* single_buffer(const tree_ptr& root);
/// Calls `visit` with every piece in order.
void for_each(const tree_ptr& t, const std::function<void(const piece&)>& visit);

}  // namespace kestrune::document::detail
