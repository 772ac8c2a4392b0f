// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_mirror.h"

#include <algorithm>
#include <cstdint>

#include "text_positions.h"

namespace kestrune::search {

namespace {

// Bytes of the UTF-8 character starting with `lead`, and its UTF-16 units. The mirror holds
// well-formed UTF-8 only (its edits come from UTF-16 text).
std::size_t char_bytes(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace

text_mirror::text_mirror() : m_text(recycled(std::make_unique<std::string>())) {}

std::shared_ptr<std::string> text_mirror::recycled(std::unique_ptr<std::string> text) const {
    return {text.release(), [spare = m_spare](std::string* done) {
                std::unique_ptr<std::string> owned(done);
                if (owned->capacity() > largest_spare) return;
                const std::lock_guard lock(spare->mutex);
                auto& buffers = spare->buffers;
                if (buffers.size() < spare_buffer::kept) {
                    buffers.push_back(std::move(owned));
                    return;
                }
                // Full: keep the larger ones.
                auto smallest = std::min_element(buffers.begin(), buffers.end(), [](const auto& a, const auto& b) {
                    return a->capacity() < b->capacity();
                });
                if ((*smallest)->capacity() < owned->capacity()) *smallest = std::move(owned);
            }};
}

std::unique_ptr<std::string> text_mirror::take_spare() const {
    const std::lock_guard lock(m_spare->mutex);
    auto& buffers = m_spare->buffers;
    if (buffers.empty()) return nullptr;
    auto largest = std::max_element(buffers.begin(), buffers.end(), [](const auto& a, const auto& b) {
        return a->capacity() < b->capacity();
    });
    std::unique_ptr<std::string> taken = std::move(*largest);
    buffers.erase(largest);
    return taken;
}

void text_mirror::assign(std::string text) {
    const std::size_t units = utf16_length(text);
    assign(std::move(text), units);
}

void text_mirror::assign(std::string text, std::size_t utf16_units) {
    m_units = utf16_units;
    m_text = recycled(std::make_unique<std::string>(std::move(text)));
    m_shared = false;
    m_anchor_units = m_anchor_bytes = 0;
}

std::size_t text_mirror::byte_offset(std::size_t units) const {
    const std::string& text = *m_text;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at_units = 0;
    std::size_t at = 0;
    if (units >= m_anchor_units) {
        at_units = m_anchor_units;
        at = m_anchor_bytes;
    } else if (units > m_anchor_units / 2) {
        // Nearer the anchor than the start: step back over whole characters.
        at_units = m_anchor_units;
        at = m_anchor_bytes;
        while (at_units > units && at > 0) {
            do --at;
            while (at > 0 && (s[at] & 0xC0) == 0x80);
            at_units -= char_bytes(s[at]) == 4 ? 2 : 1;
        }
        return at;
    }
    const std::size_t size = text.size();
    while (at_units < units && at < size) {
        const std::size_t n = char_bytes(s[at]);
        if (n == 4 && at_units + 1 == units) break;  // never inside a surrogate pair
        at += n;
        at_units += n == 4 ? 2 : 1;
    }
    return std::min(at, size);
}

void text_mirror::replace(std::size_t position, std::size_t removed_units,
                          std::string_view added) {
    position = std::min(position, m_units);
    removed_units = std::min(removed_units, m_units - position);
    const std::size_t from = byte_offset(position);
    // Count the removed part from its own start: it is usually short.
    const std::size_t saved_units = m_anchor_units;
    const std::size_t saved_bytes = m_anchor_bytes;
    m_anchor_units = position;
    m_anchor_bytes = from;
    const std::size_t to = byte_offset(position + removed_units);
    m_anchor_units = saved_units;
    m_anchor_bytes = saved_bytes;

    if (m_shared) {
        // A worker may be reading the old text: write the new one beside it.
        const std::string& old = *m_text;
        std::unique_ptr<std::string> fresh = take_spare();
        if (!fresh) fresh = std::make_unique<std::string>();
        fresh->clear();
        // Room to grow, so that typing on goes on reusing the same buffers.
        const std::size_t needed = old.size() - (to - from) + added.size();
        if (fresh->capacity() < needed) fresh->reserve(needed + needed / 16 + 4096);
        fresh->append(old, 0, from).append(added).append(old, to, std::string::npos);
        m_text = recycled(std::move(fresh));
        m_shared = false;
    } else {
        m_text->replace(from, to - from, added);
    }
    const std::size_t added_units = utf16_length(added);
    m_units = m_units - removed_units + added_units;
    m_anchor_units = position + added_units;
    m_anchor_bytes = from + added.size();
}

std::shared_ptr<const std::string> text_mirror::snapshot() {
    m_shared = true;
    return m_text;
}

}  // namespace kestrune::search
