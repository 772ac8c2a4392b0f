// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::search {

/// `removed_units` UTF-16 units at UTF-16 position `position` replaced by `added` (UTF-8), as a
/// text box reports an edit. `version` is the text's version once the edit is made.
struct text_edit {
    std::size_t position = 0;
    std::size_t removed_units = 0;
    std::string added;
    std::uint64_t version = 0;
};

class spare_buffers;

/// The text of a mirror at one moment: a written-out text and the edits made since. Taking one
/// costs nothing in proportion to the text; whoever needs the bytes writes them out (a worker,
/// before it searches), so a keystroke never copies a large text on the window's thread.
class text_snapshot {
public:
    text_snapshot() = default;
    /// A text with nothing pending (version 0).
    text_snapshot(std::shared_ptr<const std::string> text);  // NOLINT: a text is a snapshot

    /// The text with every edit made: the written-out text itself when there are none, else a
    /// new copy (into a buffer let go of earlier, when there is one).
    [[nodiscard]] std::shared_ptr<const std::string> write_out() const;
    /// The mirror's version this is; 0 for a snapshot made from a text.
    [[nodiscard]] std::uint64_t version() const { return m_version; }
    /// Bytes of the text before the pending edits (a close measure of the text's size).
    [[nodiscard]] std::size_t base_size() const { return m_base ? m_base->size() : 0; }
    [[nodiscard]] bool empty() const { return m_empty; }

private:
    friend class text_mirror;
    std::shared_ptr<const std::string> m_base;
    std::shared_ptr<const std::vector<text_edit>> m_edits;
    std::shared_ptr<spare_buffers> m_spare;
    std::uint64_t m_version = 0;
    bool m_empty = true;
};

/// A UTF-8 copy of a text that is edited in UTF-16 positions (as a Qt text box counts), kept as
/// a written-out text plus the edits made since: an edit costs work in proportion to the edit.
/// Snapshots go to workers, which write them out; a written-out snapshot that comes back is
/// adopted, so the edits it covers are not written out again.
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

    /// The text now, to be written out elsewhere.
    [[nodiscard]] text_snapshot snapshot();
    /// Takes `text`, the snapshot of version `version` written out, as the text later edits go
    /// on from, unless the mirror has a newer written-out text already or was assigned since.
    void adopt(std::shared_ptr<const std::string> text, std::uint64_t version);
    /// The text now, written out here (and adopted) if edits are pending.
    [[nodiscard]] std::shared_ptr<const std::string> text();
    /// True when `text` is exactly the mirror's text now: no edit since it was written out.
    [[nodiscard]] bool is_current(const std::string& text) const {
        return m_edits->empty() && m_base.get() == &text;
    }
    /// Length of the text in UTF-16 units.
    [[nodiscard]] std::size_t utf16_size() const { return m_units; }
    [[nodiscard]] std::uint64_t version() const { return m_version; }
    /// Edits made since the written-out text.
    [[nodiscard]] std::size_t pending_edits() const { return m_edits->size(); }

    /// Pending edits beyond this are written out on the spot (typing with no search to take
    /// them, e.g. with instant run off); consecutive typing merges into one edit before that.
    static constexpr std::size_t most_pending_edits = 512;

private:
    std::shared_ptr<spare_buffers> m_spare;
    std::shared_ptr<const std::string> m_base;
    std::uint64_t m_base_version = 0;
    std::shared_ptr<std::vector<text_edit>> m_edits = std::make_shared<std::vector<text_edit>>();
    bool m_edits_shared = false;   ///< the list went out with a snapshot: edit a copy
    std::size_t m_edits_seen = 0;  ///< edits a snapshot has seen: they never change again
    std::uint64_t m_version = 0;
    std::size_t m_units = 0;
};

}  // namespace kestrune::search
