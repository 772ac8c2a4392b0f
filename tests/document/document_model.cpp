// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_model.h"

#include <algorithm>
#include <sstream>

namespace kestrune::document::testing_model {
namespace {

// A UTF-8 continuation byte has 10 as its top two bits; for example 0xB8 & 0xC0 is 0x80.
bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// `offset` moved back to a character boundary of `text`.
std::size_t boundary(const std::string& text, std::size_t offset) {
    // Offsets past the end are clamped to the text's size, and the loop steps back over
    // continuation bytes so a multi-byte character is never split. For example, in "中", three
    // bytes long, offset 2 moves back to 0. Offset 0 and the end are boundaries as they stand.
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && is_continuation(text[offset])) --offset;
    return offset;
}

}  // namespace

// The line of a byte offset is the number of newlines before it; offset must be at most the text's
// size.
std::size_t plain_text::line_of(std::size_t offset) const {
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Each step jumps just past the next newline. Callers keep line at most the number of newlines, so
// every find succeeds.
std::size_t plain_text::line_start(std::size_t line) const {
    std::size_t at = 0;
    for (; line > 0; --line) at = text.find('\n', at) + 1;
    return at;
}

// Counts UTF-16 units by lead bytes: each counts one, except a lead byte of 0xF0 or more, which
// starts a four-byte sequence and counts two as a surrogate pair. For example "a中😀" gives 1 + 1 +
// 2 = 4.
std::size_t plain_text::utf16_offset(std::size_t offset) const {
    std::size_t units = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (!is_continuation(text[i])) units += static_cast<unsigned char>(text[i]) >= 0xF0 ? 2 : 1;
    return units;
}

// Checks a snapshot against the expected string. Text is checked first and returns at once on a
// mismatch, since every later query assumes equal text. Then come the line count, the UTF-16 size
// and four random probes of line_of, utf16_offset, byte_offset, line_start and a slice. An empty
// result means all agree; otherwise the result names each failing query.
std::string compare(const text_snapshot& s, const std::string& expected, std::mt19937_64& probe) {
    std::ostringstream out;
    const plain_text plain{expected};
    if (s.size() != expected.size() || s.text() != expected) {
        out << "text differs: " << s.size() << " bytes, expected " << expected.size();
        return out.str();
    }
    const auto lines = static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n'));
    // N newlines make N + 1 lines, so an empty text has one line.
    if (s.line_count() != lines + 1) out << "line_count " << s.line_count() << " vs " << lines + 1;
    if (s.utf16_size() != plain.utf16_offset(expected.size())) out << " utf16_size differs";
    for (int i = 0; i < 4; ++i) {
        const std::size_t offset = boundary(expected, probe() % (expected.size() + 1));
        if (s.line_of(offset) != plain.line_of(offset)) out << " line_of(" << offset << ")";
        const std::size_t units = plain.utf16_offset(offset);
        if (s.utf16_offset(offset) != units) out << " utf16_offset(" << offset << ")";
        // At a character boundary, byte_offset must undo utf16_offset.
        if (s.byte_offset(units) != offset) out << " byte_offset(" << units << ")";
        const std::size_t line = probe() % (lines + 1);
        if (s.line_start(line) != plain.line_start(line)) out << " line_start(" << line << ")";
        const std::size_t length = probe() % 40;
        // A length of up to 39 may run past the end; substr clips it, so text(offset, length) must
        // clip the same way.
        if (s.text(offset, length) != expected.substr(offset, length))
            out << " text(" << offset << ")";
    }
    return out.str();
}

// Applies one action, chosen by choice % 9, to both the document and the model, with a and b
// picking offsets. m_done holds the text after each undoable step, with the current text at the
// back; m_undone is the redo stack. Afterwards can_undo and can_redo must agree with the two
// stacks, and the snapshot is compared with the current text.
std::string differential_run::step(unsigned choice, std::size_t a, std::size_t b,
                                   const std::string& text) {
    const std::string& now = m_done.back();
    // next is built as a copy, so the current text stays intact while offsets are worked out from
    // it.
    std::string next = now;
    switch (choice % 9) {
        case 0:
        case 1:
        case 2: {  // replace a range with text, as a paste or a deletion does
            const std::size_t offset = boundary(now, a % (now.size() + 1));
            // When b % 16 is 0 the range may run up to 4999 bytes, otherwise up to 63; for example
            // b = 48 gives 48 and b = 17 gives 17. boundary clamps the end to the text.
            const std::size_t end = boundary(now, offset + (b % 16 == 0 ? b % 5000 : b % 64));
            m_doc.replace(offset, end - offset, text);
            next.replace(offset, end - offset, text);
            m_done.push_back(next);
            // Any new edit empties the redo stack and ends a typing run.
            m_undone.clear();
            m_typing = false;
            break;
        }
        case 3: {  // type: merges with the typing just before when it goes on from there
            // Three times in four, typing during a run goes on from the run's end; otherwise it
            // starts at a random boundary.
            const std::size_t offset =
                m_typing && a % 4 != 0 ? m_typing_end : boundary(now, a % (now.size() + 1));
            m_doc.replace(offset, 0, text, true);
            next.insert(offset, text);
            // Typing that goes on from the run's end merges into the same undo step, so the model
            // overwrites its top entry instead of pushing a new one.
            if (m_typing && m_typing_end == offset) {
                m_done.back() = next;
            } else {
                m_done.push_back(next);
            }
            m_undone.clear();
            m_typing = true;
            // The run's end in bytes, where the next typing would go on.
            m_typing_end = offset + text.size();
            break;
        }
        case 4:  // paste a prepared text
        {
            const std::size_t offset = boundary(now, a % (now.size() + 1));
            // The pasted text comes as a snapshot made by from_text rather than as a string.
            m_doc.replace(offset, 0, text_snapshot::from_text(text));
            next.insert(offset, text);
            m_done.push_back(next);
            m_undone.clear();
            m_typing = false;
            break;
        }
        case 5:  // an undo ends the typing; pressed with nothing to undo, it does nothing
            // Only an undo that actually happened moves the model's current text onto the redo
            // stack.
            if (m_doc.undo()) {
                m_undone.push_back(m_done.back());
                m_done.pop_back();
                m_typing = false;
            }
            break;
        case 6:
            if (m_doc.redo()) {
                m_done.push_back(m_undone.back());
                m_undone.pop_back();
                m_typing = false;
            }
            break;
        case 7:  // a search writes the text out and the document adopts it
        {
            const text_snapshot s = m_doc.snapshot();
            // Half the time the document adopts a contiguous copy of its own snapshot, with that
            // snapshot's version. Up to 64 snapshots are kept together with the text they showed,
            // for check_kept to compare after later edits.
            if (b % 2 == 0) m_doc.adopt(s.contiguous(), s.version());
            if (m_kept.size() < 64) m_kept.emplace_back(s, m_done.back());
            break;
        }
        case 8: {  // move a range elsewhere, as dragging the selection does
            const std::size_t offset = boundary(now, a % (now.size() + 1));
            // The range is at most 63 bytes long; the destination is chosen in the text with the
            // range taken out.
            const std::size_t end = boundary(now, offset + b % 64);
            std::string rest = now;
            rest.erase(offset, end - offset);
            const std::size_t to = boundary(rest, (a / 7 + b) % (rest.size() + 1));
            m_doc.move(offset, end - offset, to);
            // An empty range, or a destination equal to the source, leaves the text as it was, so
            // the model records no step; if the document recorded one anyway, the can_undo check
            // below would fail.
            if (end > offset && to != offset) {
                next = rest;
                next.insert(to, now, offset, end - offset);
                m_done.push_back(next);
                m_undone.clear();
                m_typing = false;
            }
            break;
        }
    }
    if (m_doc.can_undo() != (m_done.size() > 1)) return "can_undo differs";
    if (m_doc.can_redo() != !m_undone.empty()) return "can_redo differs";
    return compare(m_doc.snapshot(), m_done.back(), m_probe);
}

// Each kept snapshot must still show the text it held when taken, despite every edit, undo and
// adoption made since.
std::string differential_run::check_kept() {
    for (const auto& [snapshot, text] : m_kept)
        if (std::string d = compare(snapshot, text, m_probe); !d.empty())
            return "kept snapshot: " + d;
    return {};
}

}  // namespace kestrune::document::testing_model
