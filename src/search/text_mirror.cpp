// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_mirror.h"

#include <algorithm>
#include <mutex>

#include "text_positions.h"

namespace kestrune::search {

/// Buffers of written-out texts that nobody holds any more, kept for the next copies: writing
/// a text into fresh memory costs a page fault per 4 KiB, more than the copy itself. While
/// typing goes on, the list, the search and the mirror each hold a text; two spares cover the
/// turns in which an outcome and a keystroke cross.
class spare_buffers : public std::enable_shared_from_this<spare_buffers> {
public:
    static constexpr std::size_t kept = 2;
    /// Texts above this size give their buffer back to the system, not to the spare.
    static constexpr std::size_t largest = std::size_t{64} << 20;

    /// `text` in a block that comes back here when its last holder lets go.
    std::shared_ptr<const std::string> recycled(std::unique_ptr<std::string> text) {
        return {text.release(), [spare = shared_from_this()](const std::string* done) {
                    spare->give_back(std::unique_ptr<std::string>(const_cast<std::string*>(done)));
                }};
    }

    /// The largest buffer kept, or a new one.
    std::unique_ptr<std::string> take() {
        const std::lock_guard lock(m_mutex);
        if (m_buffers.empty()) return std::make_unique<std::string>();
        auto largest_kept = std::max_element(m_buffers.begin(), m_buffers.end(), by_capacity);
        std::unique_ptr<std::string> taken = std::move(*largest_kept);
        m_buffers.erase(largest_kept);
        return taken;
    }

private:
    static bool by_capacity(const std::unique_ptr<std::string>& a,
                            const std::unique_ptr<std::string>& b) {
        return a->capacity() < b->capacity();
    }

    void give_back(std::unique_ptr<std::string> buffer) {
        if (buffer->capacity() > largest) return;
        const std::lock_guard lock(m_mutex);
        if (m_buffers.size() < kept) {
            m_buffers.push_back(std::move(buffer));
            return;
        }
        // Full: keep the larger ones.
        auto smallest = std::min_element(m_buffers.begin(), m_buffers.end(), by_capacity);
        if ((*smallest)->capacity() < buffer->capacity()) *smallest = std::move(buffer);
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::string>> m_buffers;
};

namespace {

// Bytes of the UTF-8 character starting with `lead`. The mirror holds well-formed UTF-8 only
// (its edits come from UTF-16 text).
std::size_t char_bytes(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

/// A known pair of places in a text being edited, the end of the last edit: edits go on near it.
struct anchor {
    std::size_t units = 0;
    std::size_t bytes = 0;
};

/// The byte offset of UTF-16 position `units` in `text`, found from `near` when that helps.
std::size_t byte_offset(const std::string& text, std::size_t units, anchor near) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at_units = 0;
    std::size_t at = 0;
    if (units >= near.units) {
        at_units = near.units;
        at = near.bytes;
    } else if (units > near.units / 2) {
        // Nearer the anchor than the start: step back over whole characters.
        at_units = near.units;
        at = near.bytes;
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

/// Makes `edit` in `text`; `near` is the end of the edit before and becomes this one's end.
void apply(std::string& text, const text_edit& edit, anchor& near) {
    const std::size_t from = byte_offset(text, edit.position, near);
    // Count the removed part from its own start: it is usually short.
    const std::size_t to =
        byte_offset(text, edit.position + edit.removed_units, {edit.position, from});
    text.replace(from, to - from, edit.added);
    near = {edit.position + utf16_length(edit.added), from + edit.added.size()};
}

const std::shared_ptr<const std::string>& empty_text() {
    static const auto empty = std::make_shared<const std::string>();
    return empty;
}

}  // namespace

text_snapshot::text_snapshot(std::shared_ptr<const std::string> text)
    : m_base(std::move(text)), m_empty(!m_base || m_base->empty()) {}

std::shared_ptr<const std::string> text_snapshot::write_out() const {
    if (!m_base) return empty_text();
    if (!m_edits || m_edits->empty()) return m_base;
    std::unique_ptr<std::string> out = m_spare ? m_spare->take() : std::make_unique<std::string>();
    out->clear();
    std::size_t needed = m_base->size();
    for (const text_edit& edit : *m_edits) needed += edit.added.size();
    // Room to grow, so that typing on goes on reusing the same buffers.
    if (out->capacity() < needed) out->reserve(needed + needed / 16 + 4096);
    out->append(*m_base);
    anchor near;
    for (const text_edit& edit : *m_edits) apply(*out, edit, near);
    if (!m_spare) return std::shared_ptr<const std::string>(std::move(out));
    return m_spare->recycled(std::move(out));
}

text_mirror::text_mirror() : m_spare(std::make_shared<spare_buffers>()) {
    m_base = m_spare->recycled(std::make_unique<std::string>());
}

void text_mirror::assign(std::string text) {
    const std::size_t units = utf16_length(text);
    assign(std::move(text), units);
}

void text_mirror::assign(std::string text, std::size_t utf16_units) {
    m_units = utf16_units;
    m_base = m_spare->recycled(std::make_unique<std::string>(std::move(text)));
    m_edits = std::make_shared<std::vector<text_edit>>();
    m_edits_shared = false;
    m_edits_seen = 0;
    m_base_version = ++m_version;
}

void text_mirror::replace(std::size_t position, std::size_t removed_units, std::string_view added) {
    position = std::min(position, m_units);
    removed_units = std::min(removed_units, m_units - position);
    const std::size_t added_units = utf16_length(added);
    ++m_version;
    // A snapshot may hold the list: edit a copy of it.
    if (m_edits_shared) {
        m_edits = std::make_shared<std::vector<text_edit>>(*m_edits);
        m_edits_shared = false;
    }
    std::vector<text_edit>& edits = *m_edits;
    // Typing on where the last edit ended, unseen by any snapshot, adds to that edit.
    if (edits.size() > m_edits_seen && removed_units == 0) {
        text_edit& last = edits.back();
        if (position == last.position + utf16_length(last.added)) {
            last.added.append(added);
            last.version = m_version;
            m_units += added_units;
            return;
        }
    }
    edits.push_back({position, removed_units, std::string(added), m_version});
    m_units = m_units - removed_units + added_units;
    if (edits.size() > most_pending_edits) (void)text();
}

text_snapshot text_mirror::snapshot() {
    text_snapshot snapshot(m_base);
    snapshot.m_version = m_version;
    snapshot.m_empty = m_units == 0;
    if (!m_edits->empty()) {
        snapshot.m_edits = m_edits;
        snapshot.m_spare = m_spare;
        m_edits_shared = true;
        m_edits_seen = m_edits->size();
    }
    return snapshot;
}

void text_mirror::adopt(std::shared_ptr<const std::string> text, std::uint64_t version) {
    if (!text || version <= m_base_version || version > m_version) return;
    const std::vector<text_edit>& edits = *m_edits;
    const auto covered = static_cast<std::size_t>(
        std::find_if(edits.begin(), edits.end(),
                     [version](const text_edit& edit) { return edit.version > version; }) -
        edits.begin());
    m_edits = std::make_shared<std::vector<text_edit>>(
        edits.begin() + static_cast<std::ptrdiff_t>(covered), edits.end());
    m_edits_shared = false;
    m_edits_seen = m_edits_seen > covered ? m_edits_seen - covered : 0;
    m_base = std::move(text);
    m_base_version = version;
}

std::shared_ptr<const std::string> text_mirror::text() {
    if (m_edits->empty()) return m_base;
    const text_snapshot now = snapshot();
    std::shared_ptr<const std::string> written = now.write_out();
    adopt(written, now.version());
    return written;
}

}  // namespace kestrune::search
