// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's one text: UTF-8 bytes with LF line breaks, kept for editing, with a line index
// and an undo history. Positions are byte offsets; lines count from 0. No Qt, no regex.
//
// A `text_snapshot` is one state of the text. It never changes, costs O(1) to copy and may be
// read from any thread at once, so the window hands snapshots to workers (search, export,
// session) while it goes on editing the `text_document`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::document {

namespace detail {
struct tree;  // the pieces of one state, shared between states
}

/// One state of the text: immutable, O(1) to copy, safe to read from any thread.
class text_snapshot {
public:
    /// The empty text.
    text_snapshot();
    /// Takes `text` as it is (no copy) and indexes its lines: costs a pass over the text, so a
    /// large text is made into a snapshot on a worker, then handed to the window.
    static text_snapshot from_text(std::shared_ptr<const std::string> text);
    static text_snapshot from_text(std::string text);
    /// `text` (UTF-16) in the document's form (see utf16_text.h): converted, cut into pieces
    /// and counted in one pass after measuring it. Costs a pass over the text, as above.
    static text_snapshot from_utf16(std::u16string_view text);

    /// Bytes in the text.
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const { return size() == 0; }
    /// Line breaks plus one: an empty text has one line.
    [[nodiscard]] std::size_t line_count() const;
    /// Byte offset where line `line` starts; `line` < line_count().
    [[nodiscard]] std::size_t line_start(std::size_t line) const;
    /// Byte offset of the end of line `line`: its LF, or size() for the last line.
    [[nodiscard]] std::size_t line_end(std::size_t line) const;
    /// The line that holds byte `offset`; the last line for offset == size().
    [[nodiscard]] std::size_t line_of(std::size_t offset) const;
    /// Length of the text in UTF-16 units (as Qt counts characters).
    [[nodiscard]] std::size_t utf16_size() const;
    /// UTF-16 units before byte `offset` (which stands on a character boundary).
    [[nodiscard]] std::size_t utf16_offset(std::size_t offset) const;
    /// The byte offset of the character boundary that has `units` UTF-16 units before it
    /// (clamped to the end; a position inside a surrogate pair is taken as the pair's start).
    [[nodiscard]] std::size_t byte_offset(std::size_t units) const;

    /// The bytes [offset, offset + length), clamped to the text.
    [[nodiscard]] std::string text(std::size_t offset, std::size_t length) const;
    [[nodiscard]] std::string text() const { return text(0, size()); }
    /// The byte at `offset` (< size()).
    [[nodiscard]] char at(std::size_t offset) const;
    /// Calls `visit` with the bytes [offset, offset + length) in order, one stored piece at a
    /// time, without copying; stops early when `visit` returns false.
    void for_each_piece(std::size_t offset, std::size_t length,
                        const std::function<bool(std::string_view)>& visit) const;
    /// The whole text in one buffer: the stored buffer itself when the text is one stretch of
    /// it (e.g. a loaded file, unedited), else written out here. Call it on a worker.
    [[nodiscard]] std::shared_ptr<const std::string> contiguous() const;
    /// True when the text is exactly `buffer`, read in place: what contiguous() hands out
    /// without a copy (a loaded text, or one adopted after a search). O(pieces), no byte read.
    [[nodiscard]] bool reads_from(const std::string& buffer) const;

    /// The document version this state is (0 for a snapshot made from a text).
    [[nodiscard]] std::uint64_t version() const { return m_version; }

private:
    friend class text_document;
    std::shared_ptr<const detail::tree> m_tree;
    std::uint64_t m_version = 0;
};

/// What one change did: `removed` bytes at `offset` were replaced by `added` bytes, taking the
/// text from `before` to `after` (versions). Lines: `removed_lines` line breaks went and
/// `added_lines` came. An undo or redo is reported as the change it makes.
struct text_change {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::size_t added = 0;
    std::size_t removed_lines = 0;
    std::size_t added_lines = 0;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
};

/// Where an undo or redo leaves the caret and selection: the changed range after it.
struct undo_step {
    text_change change;
    std::size_t selection_start = 0;  ///< byte offsets in the text after the step
    std::size_t selection_end = 0;
};

/// The editable text: a piece table with a line index and an undo history. Every edit costs
/// in proportion to the edit (and log of the pieces), never to the text. Used on one thread
/// (the window's); hands out snapshots to others.
class text_document {
public:
    text_document();
    ~text_document();
    text_document(const text_document&) = delete;
    text_document& operator=(const text_document&) = delete;

    /// The text now: O(1).
    [[nodiscard]] const text_snapshot& snapshot() const { return m_current; }
    [[nodiscard]] std::uint64_t version() const { return m_current.version(); }
    [[nodiscard]] std::size_t size() const { return m_current.size(); }

    /// Replaces `removed` bytes at `offset` with `added` (clamped to the text; both ends on
    /// character boundaries). One undo step, unless it continues the typing of the step before
    /// (see `merge`). Returns the change.
    text_change replace(std::size_t offset, std::size_t removed, std::string_view added,
                        bool merge = false);
    /// The same with a prepared snapshot as the added text (a large paste, indexed on a worker).
    text_change replace(std::size_t offset, std::size_t removed, const text_snapshot& added);
    /// Moves the `length` bytes at `offset` so that they start at `to` in the text after the
    /// move (as dragging a selection does): one undo step, whose undo and redo select the moved
    /// bytes. The change reported spans both places. Nothing when the bytes stay where they are.
    text_change move(std::size_t offset, std::size_t length, std::size_t to);
    /// Replaces the whole text with `text` (a loaded file, made on a worker): O(1). One undo
    /// step unless `keep_history` is false, which also clears the history.
    text_change assign(const text_snapshot& text, bool keep_history = true);

    /// Takes `text`, the contiguous() of this document's snapshot of `version`, as the buffer
    /// later snapshots read from, so a search does not write the text out again. Ignored when
    /// the document has changed since.
    void adopt(std::shared_ptr<const std::string> text, std::uint64_t version);

    [[nodiscard]] bool can_undo() const;
    [[nodiscard]] bool can_redo() const;
    /// Goes one step back / forward: O(1) in the size of the step. Nothing when there is none.
    std::optional<undo_step> undo();
    std::optional<undo_step> redo();
    /// Ends the current step: the next edit starts a new one even if it could merge.
    void close_step();
    void clear_history();

private:
    struct history;
    struct add_buffer;
    using tree_ptr = std::shared_ptr<const detail::tree>;
    /// Builds the text between `left` and `right` (the text before and after the removed
    /// bytes) and sets the line breaks it added.
    using insert_function =
        std::function<tree_ptr(const tree_ptr& left, const tree_ptr& right, std::size_t& lines)>;
    text_change edit(std::size_t offset, std::size_t removed, const insert_function& insert,
                     bool merge);
    /// Where undo and redo of a step put the selection: bytes [start, end).
    struct selection_range {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    /// Makes `next` the text as one new undo step.
    void push_step(tree_ptr next, const text_change& change, selection_range undone,
                   selection_range redone);

    text_snapshot m_current;
    std::uint64_t m_next_version = 1;
    std::unique_ptr<history> m_history;
    std::unique_ptr<add_buffer> m_added;  ///< where typed text is kept
};

}  // namespace kestrune::document
