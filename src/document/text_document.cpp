// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The editable text: each edit makes a new tree of pieces from the old one (copying only the
// changed path), and the undo history keeps the roots before and after each step.
#include "text_document.h"

#include <algorithm>
#include <vector>

#include "piece_tree.h"

namespace kestrune::document {

using detail::piece;
using detail::tree_ptr;

/// Typed and small pasted text, appended to fixed-size chunks that never move: bytes written
/// once are never written again, so snapshots read them from any thread while typing goes on
/// past them.
struct text_document::add_buffer {
    // This also bounds small text: replace gives anything larger than one chunk a buffer of its
    // own.
    static constexpr std::size_t chunk_size = 64 * 1024;
    struct chunk {
        // Allocated once and never resized, so pointers into it stay valid.
        std::unique_ptr<char[]> bytes = std::make_unique<char[]>(chunk_size);
    };
    // Shared, so pieces keep a chunk alive after appends have moved on to a new one.
    std::shared_ptr<chunk> current;
    // Starting full makes the first append allocate the first chunk.
    std::size_t used = chunk_size;

    /// `text` (at most chunk_size bytes) copied in, as a piece.
    piece append(std::string_view text) {
        // Text that does not fit in what is left opens a new chunk; the old one's unused tail is
        // never written.
        if (chunk_size - used < text.size()) {
            current = std::make_shared<chunk>();
            used = 0;
        }
        char* at = current->bytes.get() + used;
        std::copy(text.begin(), text.end(), at);
        used += text.size();
        // The chunk is the owner; whole stays null because the bytes are not one whole string.
        return detail::make_piece(current, at, text.size(), nullptr);
    }
};

struct text_document::history {
    struct step {
        // Whole snapshots let undo and redo put a root back without replaying any edit.
        text_snapshot before, after;
        text_change change;
        bool mergeable = false;
        selection_range undone;  ///< selected after undoing the step
        selection_range redone;  ///< selected after redoing it
    };
    // done is the undo stack and undone the redo stack; any new step empties undone.
    std::vector<step> done, undone;
    // While true, the next edit starts a new step even when it asks to merge.
    bool closed = true;
};

text_document::text_document()
    : m_history(std::make_unique<history>()), m_added(std::make_unique<add_buffer>()) {}
text_document::~text_document() = default;

namespace {

/// `left` then `p`, with `p` grown onto the last piece of `left` when it continues it in
/// the same buffer (typing), so a typed word is one piece, not one per key.
tree_ptr append_piece(const tree_ptr& left, const piece& p, const tree_ptr& right) {
    if (left) {
        const detail::tree* last = left.get();
        while (last->right) last = last->right.get();
        const piece& q = last->value;
        // A piece grows only when it is typed (no whole buffer), p starts in the same chunk
        // exactly where it ends, and the sum stays within largest_piece. For example, typing "b"
        // right after "a" in a chunk extends the "a" piece.
        if (!q.whole && q.owner == p.owner && q.data + q.size == p.data &&
            q.size + p.size <= detail::largest_piece) {
            auto [rest, grown] = detail::pop_last(left);
            // The bytes join up, so their counts simply add.
            grown.size += p.size;
            grown.lines += p.lines;
            grown.units += p.units;
            return detail::join(rest, grown, right);
        }
    }
    return detail::join(left, p, right);
}

}  // namespace

text_change text_document::edit(std::size_t offset, std::size_t removed,
                                const insert_function& insert, bool merge) {
    const tree_ptr& root = m_current.m_tree;
    const std::size_t total = detail::bytes_of(root);
    // Both are clamped: offset to the size, and removed to what lies past offset.
    offset = std::min(offset, total);
    removed = std::min(removed, total - offset);
    // The lines removed come from the difference of two prefix counts, taken from the tree before
    // it is split.
    const std::size_t removed_lines = detail::counts_before(root, offset + removed).lines -
                                      detail::counts_before(root, offset).lines;
    auto [left, rest] = detail::split(root, offset);
    // gone is dropped here; its pieces live on only through older snapshots.
    auto [gone, right] = detail::split(rest, removed);
    std::size_t added_lines = 0;
    // The callback builds the new root from the two sides and reports through added_lines how many
    // lines it inserted.
    tree_ptr next = insert(left, right, added_lines);
    // The bytes added are measured from the new tree rather than taken from the callback.
    const std::size_t added =
        detail::bytes_of(next) - detail::bytes_of(left) - detail::bytes_of(right);

    text_change change{
        offset, removed, added, removed_lines, added_lines, m_current.version(), m_next_version};
    auto& h = *m_history;
    // A merge needs an open, mergeable last step, a pure insertion, and a place exactly at the end
    // of what that step added. For example, "ab" typed at 5 added 2, so "c" at 7 merges and the
    // step then adds 3.
    if (merge && !h.closed && !h.done.empty() && h.done.back().mergeable &&
        h.done.back().change.offset + h.done.back().change.added == offset && removed == 0) {
        m_current.m_tree = std::move(next);
        m_current.m_version = m_next_version++;
        h.undone.clear();
        history::step& last = h.done.back();
        // before is left alone, so one undo removes all of the merged typing.
        last.after = m_current;
        last.change.added += added;
        last.change.added_lines += added_lines;
        last.change.after = change.after;
        last.redone.end += added;
    } else {
        push_step(std::move(next), change, {offset, offset + removed}, {offset, offset + added});
        h.done.back().mergeable = merge;
    }
    // A merging edit leaves the step open for the next keystroke; any other edit closes it.
    h.closed = !merge;
    return change;
}

void text_document::push_step(tree_ptr next, const text_change& change, selection_range undone,
                              selection_range redone) {
    text_snapshot before = m_current;
    m_current.m_tree = std::move(next);
    m_current.m_version = m_next_version++;
    auto& h = *m_history;
    h.undone.clear();
    // Steps are stored as not mergeable, and edit marks them afterwards.
    h.done.push_back({before, m_current, change, false, undone, redone});
    h.closed = true;
}

text_change text_document::move(std::size_t offset, std::size_t length, std::size_t to) {
    const tree_ptr& root = m_current.m_tree;
    const std::size_t total = detail::bytes_of(root);
    offset = std::min(offset, total);
    length = std::min(length, total - offset);
    // to is a place in the text without the moved bytes, so it may be at most total - length.
    to = std::min(to, total - length);
    // Nothing moves, so no step is recorded and the change keeps the same version on both sides.
    if (length == 0 || to == offset)
        return {offset, 0, 0, 0, 0, m_current.version(), m_current.version()};
    auto [left, rest] = detail::split(root, offset);
    auto [moved, right] = detail::split(rest, length);
    // The moved bytes are taken out first, then the remaining text is split at to.
    auto [before, after] = detail::split(detail::concat(left, right), to);
    tree_ptr next = detail::concat(detail::concat(before, moved), after);
    // The bytes between the two places change; the same line breaks are there before and after.
    const std::size_t first = std::min(offset, to);
    const std::size_t end = std::max(offset, to) + length;
    const std::size_t lines =
        detail::counts_before(root, end).lines - detail::counts_before(root, first).lines;
    const text_change change{first, end - first,         end - first,   lines,
                             lines, m_current.version(), m_next_version};
    // Undo selects the bytes at their old place, and redo selects them at the new one.
    push_step(std::move(next), change, {offset, offset + length}, {to, to + length});
    return change;
}

text_change text_document::replace(std::size_t offset, std::size_t removed, std::string_view added,
                                   bool merge) {
    return edit(
        offset, removed,
        [&](const tree_ptr& left, const tree_ptr& right, std::size_t& lines) -> tree_ptr {
            if (added.empty()) return detail::concat(left, right);
            // Text larger than a chunk is copied once into its own string, cut into pieces and
            // built into a balanced subtree.
            if (added.size() > add_buffer::chunk_size) {
                // A large paste gets a buffer of its own, cut into pieces.
                const tree_ptr middle =
                    detail::build(detail::cut_buffer(std::make_shared<const std::string>(added)));
                lines = detail::lines_of(middle);
                return detail::concat(detail::concat(left, middle), right);
            }
            // Smaller text goes into the add buffer, where append_piece may grow the piece before
            // it.
            const piece p = m_added->append(added);
            lines = p.lines;
            return append_piece(left, p, right);
        },
        merge);
}

text_change text_document::replace(std::size_t offset, std::size_t removed,
                                   const text_snapshot& added) {
    // The snapshot's tree is joined in as it is, so no byte is copied; this kind of edit never
    // merges.
    return edit(
        offset, removed,
        [&](const tree_ptr& left, const tree_ptr& right, std::size_t& lines) {
            lines = detail::lines_of(added.m_tree);
            return detail::concat(detail::concat(left, added.m_tree), right);
        },
        false);
}

text_change text_document::assign(const text_snapshot& text, bool keep_history) {
    text_change change{0,
                       size(),
                       text.size(),
                       m_current.line_count() - 1,
                       text.line_count() - 1,
                       m_current.version(),
                       m_next_version};
    // With keep_history the whole swap is one undoable step. Without it, the history is cleared
    // along with the old text.
    if (keep_history) {
        push_step(text.m_tree, change, {0, change.removed}, {0, change.added});
    } else {
        m_current.m_tree = text.m_tree;
        m_current.m_version = m_next_version++;
        clear_history();
    }
    return change;
}

void text_document::adopt(std::shared_ptr<const std::string> text, std::uint64_t version) {
    const tree_ptr& root = m_current.m_tree;
    // The call does nothing unless the version is current, the sizes agree and the text is not
    // already in one buffer. Only the size is compared, so text must hold exactly that version's
    // bytes.
    if (!text || !root || version != m_current.version() || text->size() != root->bytes ||
        detail::single_buffer(root))
        return;
    // The same cuts over the written-out buffer, with the counts already known: no byte is
    // read again. Neighbours are joined up to the largest piece.
    std::vector<piece> pieces;
    pieces.reserve(root->pieces);
    std::size_t offset = 0;
    detail::for_each(root, [&](const piece& p) {
        // Neighbouring pieces are merged while they fit in largest_piece, by adding their stored
        // counts.
        if (!pieces.empty() && pieces.back().size + p.size <= detail::largest_piece) {
            piece& last = pieces.back();
            last.size += p.size;
            last.lines += p.lines;
            last.units += p.units;
        } else {
            // Each new piece points into text at the running offset and marks it whole, so
            // single_buffer recognises the result.
            pieces.push_back({text, text->data() + offset, p.size, p.lines, p.units, text.get()});
        }
        offset += p.size;
    });
    // The version is kept, since the text is the same and only its layout changes; history
    // snapshots keep their old trees.
    m_current.m_tree = detail::build(pieces);
}

bool text_document::can_undo() const {
    return !m_history->done.empty();
}
bool text_document::can_redo() const {
    return !m_history->undone.empty();
}

std::optional<undo_step> text_document::undo() {
    auto& h = *m_history;
    if (h.done.empty()) return std::nullopt;
    auto step = std::move(h.done.back());
    h.done.pop_back();
    // The old root returns under a new version number, so versions keep rising even when text goes
    // back to an earlier state.
    m_current = step.before;
    m_current.m_version = m_next_version++;
    // The reported change is the step's change inverted: its added and removed bytes and lines
    // swap, and it runs from the step's after version to the new one.
    const text_change c{step.change.offset,      step.change.added,         step.change.removed,
                        step.change.added_lines, step.change.removed_lines, step.after.version(),
                        m_current.version()};
    // The step keeps the version it now has, so a later redo and undo report from it.
    step.before = m_current;
    const selection_range selected = step.undone;
    h.undone.push_back(std::move(step));
    h.closed = true;
    return undo_step{c, selected.start, selected.end};
}

std::optional<undo_step> text_document::redo() {
    auto& h = *m_history;
    if (h.undone.empty()) return std::nullopt;
    auto step = std::move(h.undone.back());
    h.undone.pop_back();
    const std::uint64_t from = m_current.version();
    m_current = step.after;
    m_current.m_version = m_next_version++;
    text_change c = step.change;
    c.before = from;
    c.after = m_current.version();
    // after takes the new version for the same reason that undo updates before.
    step.after = m_current;
    const selection_range selected = step.redone;
    h.done.push_back(std::move(step));
    h.closed = true;
    return undo_step{c, selected.start, selected.end};
}

void text_document::close_step() {
    // Ends the open step, so the next edit starts a new one even when it asks to merge.
    m_history->closed = true;
}
void text_document::clear_history() {
    m_history->done.clear();
    m_history->undone.clear();
    m_history->closed = true;
}

}  // namespace kestrune::document
