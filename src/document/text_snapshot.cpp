// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A state of the text: the root of a tree of pieces that never changes.
#include <algorithm>
#include <stdexcept>

#include "piece_tree.h"
#include "text_document.h"

namespace kestrune::document {

using detail::tree_ptr;

// The default snapshot leaves m_tree null, and the null tree is the empty text: the queries below
// pass it to the tree helpers as it is, and contiguous() and reads_from() test for it first.
text_snapshot::text_snapshot() = default;

text_snapshot text_snapshot::from_text(std::shared_ptr<const std::string> text) {
    text_snapshot s;
    // A null pointer or an empty string leaves the tree null, so no tree is ever built with zero
    // bytes.
    if (text && !text->empty()) s.m_tree = detail::build(detail::cut_buffer(text));
    return s;
}

text_snapshot text_snapshot::from_text(std::string text) {
    return from_text(std::make_shared<const std::string>(std::move(text)));
}

std::size_t text_snapshot::size() const {
    return detail::bytes_of(m_tree);
}

// A text with one LF, such as "a\nb", has two lines.
std::size_t text_snapshot::line_count() const {
    return detail::lines_of(m_tree) + 1;
}

std::size_t text_snapshot::line_start(std::size_t line) const {
    if (line >= line_count()) throw std::out_of_range("text_snapshot::line_start");
    return line == 0 ? 0 : detail::offset_after_line_break(m_tree, line);
}

std::size_t text_snapshot::line_end(std::size_t line) const {
    // For "ab\ncd", line_end(0) is line_start(1) - 1 = 3 - 1 = 2, the LF's offset; line_end(1) has
    // no next line and returns size() = 5.
    return line + 1 < line_count() ? line_start(line + 1) - 1 : size();
}

std::size_t text_snapshot::line_of(std::size_t offset) const {
    return detail::counts_before(m_tree, offset).lines;
}

std::size_t text_snapshot::utf16_size() const {
    return detail::units_of(m_tree);
}

std::size_t text_snapshot::utf16_offset(std::size_t offset) const {
    return detail::counts_before(m_tree, offset).units;
}

std::size_t text_snapshot::byte_offset(std::size_t units) const {
    return detail::offset_of_units(m_tree, units);
}

std::string text_snapshot::text(std::size_t offset, std::size_t length) const {
    const std::size_t total = size();
    // Clamping the offset first keeps total - offset from wrapping: with size 10, offset 12 and
    // length 5 become 10 and 0, giving an empty string.
    offset = std::min(offset, total);
    length = std::min(length, total - offset);
    std::string out;
    out.reserve(length);
    // Returning true lets the walk run to the end of the range.
    detail::visit_range(m_tree, offset, length, [&out](std::string_view bytes) {
        out.append(bytes);
        return true;
    });
    return out;
}

char text_snapshot::at(std::size_t offset) const {
    return detail::byte_at(m_tree, offset);
}

void text_snapshot::for_each_piece(std::size_t offset, std::size_t length,
                                   const std::function<bool(std::string_view)>& visit) const {
    const std::size_t total = size();
    offset = std::min(offset, total);
    // The same clamping as text(); here the visitor's own return decides whether the walk stops
    // early.
    detail::visit_range(m_tree, offset, std::min(length, total - offset), visit);
}

std::shared_ptr<const std::string> text_snapshot::contiguous() const {
    // One shared empty string serves every empty snapshot, so those calls allocate nothing.
    static const auto empty = std::make_shared<const std::string>();
    if (!m_tree) return empty;
    if (const detail::piece* first = detail::single_buffer(m_tree))
        return {first->owner, first->whole};  // shares the buffer's ownership
    auto out = std::make_shared<std::string>();
    // Reserving the root's byte count lets the pieces be appended in order with one allocation.
    out->reserve(m_tree->bytes);
    detail::for_each(m_tree, [&out](const detail::piece& p) { out->append(p.data, p.size); });
    return out;
}

bool text_snapshot::reads_from(const std::string& buffer) const {
    if (!m_tree) return buffer.empty();
    const detail::piece* first = detail::single_buffer(m_tree);
    // Compares addresses, never bytes, so an equal copy of the text does not count.
    return first && first->whole == &buffer;
}

}  // namespace kestrune::document
