// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::search {

/// A UTF-8 copy of a text that is edited in UTF-16 positions (as a Qt text box counts), patched
/// edit by edit instead of converted whole. Hands out immutable snapshots that a worker can
/// search while editing goes on: an edit after a snapshot writes a fresh copy, one before it
/// patches in place.
class text_mirror {
public:
    text_mirror();

    /// Replaces the whole text.
    void assign(std::string text);
    /// Replaces the whole text, whose length in UTF-16 units the caller has counted already
    /// (a large text is counted on a worker, not again on the thread that assigns it).
    void assign(std::string text, std::size_t utf16_units);
    /// Replaces `removed_units` UTF-16 units at UTF-16 position `position` with `added` (UTF-8).
    /// Positions past the end are taken as the end.
    void replace(std::size_t position, std::size_t removed_units, std::string_view added);

    /// The text now; it never changes once handed out.
    [[nodiscard]] std::shared_ptr<const std::string> snapshot();
    [[nodiscard]] const std::string& text() const { return *m_text; }
    /// Length of the text in UTF-16 units.
    [[nodiscard]] std::size_t utf16_size() const { return m_units; }

private:
    /// Buffers of snapshots that nobody holds any more, kept for the next copies: writing a
    /// text into fresh memory costs a page fault per 4 KiB, more than the copy itself. While
    /// typing goes on, the list, the search and the mirror each hold a text; two spares cover
    /// the turns in which an outcome and a keystroke cross.
    struct spare_buffer {
        static constexpr std::size_t kept = 2;
        std::mutex mutex;
        std::vector<std::unique_ptr<std::string>> buffers;
    };
    /// Texts above this size give their buffer back to the system, not to the spare.
    static constexpr std::size_t largest_spare = std::size_t{64} << 20;

    /// The byte offset of UTF-16 position `units`, found from the last edit's place when near.
    [[nodiscard]] std::size_t byte_offset(std::size_t units) const;
    /// `text` in a block that goes back to the spare buffer when its last holder lets go.
    [[nodiscard]] std::shared_ptr<std::string> recycled(std::unique_ptr<std::string> text) const;
    [[nodiscard]] std::unique_ptr<std::string> take_spare() const;

    std::shared_ptr<spare_buffer> m_spare = std::make_shared<spare_buffer>();
    std::shared_ptr<std::string> m_text;
    bool m_shared = false;  ///< a snapshot of m_text is out: the next edit must copy
    std::size_t m_units = 0;
    // A known pair of places, the end of the last edit: typing goes on near it.
    std::size_t m_anchor_units = 0;
    std::size_t m_anchor_bytes = 0;
};

}  // namespace kestrune::search
