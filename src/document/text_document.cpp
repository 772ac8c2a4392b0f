// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A plain stand-in for the piece table: every state is one written-out string with its line
// starts. Correct, but each edit costs the whole text. To be replaced by the piece table.
#include "text_document.h"

#include <algorithm>

namespace kestrune::document {

namespace detail {
struct tree {
    std::shared_ptr<const std::string> text;
    std::vector<std::size_t> line_starts;  // starts of every line; [0] == 0
};
}  // namespace detail

namespace {

std::shared_ptr<const detail::tree> make_tree(std::shared_ptr<const std::string> text) {
    auto t = std::make_shared<detail::tree>();
    t->line_starts.push_back(0);
    for (std::size_t i = 0; i < text->size(); ++i)
        if ((*text)[i] == '\n') t->line_starts.push_back(i + 1);
    t->text = std::move(text);
    return t;
}

const std::shared_ptr<const detail::tree>& empty_tree() {
    static const auto empty = make_tree(std::make_shared<const std::string>());
    return empty;
}

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t units_of(std::string_view s) {
    std::size_t units = 0;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (is_continuation(c)) continue;
        units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::size_t count_lf(std::string_view s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

text_snapshot::text_snapshot() : m_tree(empty_tree()) {}

text_snapshot text_snapshot::from_text(std::shared_ptr<const std::string> text) {
    text_snapshot s;
    s.m_tree = make_tree(std::move(text));
    return s;
}

text_snapshot text_snapshot::from_text(std::string text) {
    return from_text(std::make_shared<const std::string>(std::move(text)));
}

std::size_t text_snapshot::size() const {
    return m_tree->text->size();
}
std::size_t text_snapshot::line_count() const {
    return m_tree->line_starts.size();
}
std::size_t text_snapshot::line_start(std::size_t line) const {
    return m_tree->line_starts.at(line);
}
std::size_t text_snapshot::line_end(std::size_t line) const {
    return line + 1 < line_count() ? m_tree->line_starts[line + 1] - 1 : size();
}
std::size_t text_snapshot::line_of(std::size_t offset) const {
    const auto& s = m_tree->line_starts;
    return static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), offset) - s.begin()) - 1;
}
std::size_t text_snapshot::utf16_size() const {
    return units_of(*m_tree->text);
}
std::size_t text_snapshot::utf16_offset(std::size_t offset) const {
    return units_of(std::string_view(*m_tree->text).substr(0, offset));
}
std::size_t text_snapshot::byte_offset(std::size_t units) const {
    const std::string& t = *m_tree->text;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (is_continuation(t[i])) continue;
        const std::size_t width = static_cast<unsigned char>(t[i]) >= 0xF0 ? 2 : 1;
        if (seen + width > units) return i;
        seen += width;
    }
    return t.size();
}
std::string text_snapshot::text(std::size_t offset, std::size_t length) const {
    const std::string& t = *m_tree->text;
    offset = std::min(offset, t.size());
    return t.substr(offset, std::min(length, t.size() - offset));
}
char text_snapshot::at(std::size_t offset) const {
    return (*m_tree->text)[offset];
}
void text_snapshot::for_each_piece(std::size_t offset, std::size_t length,
                                   const std::function<bool(std::string_view)>& visit) const {
    const std::string& t = *m_tree->text;
    offset = std::min(offset, t.size());
    length = std::min(length, t.size() - offset);
    if (length > 0) visit(std::string_view(t).substr(offset, length));
}
std::shared_ptr<const std::string> text_snapshot::contiguous() const {
    return m_tree->text;
}

struct text_document::history {
    struct step {
        text_snapshot before, after;
        text_change change;
        bool mergeable = false;
    };
    std::vector<step> done, undone;
    bool closed = true;
};

text_document::text_document() : m_history(std::make_unique<history>()) {}
text_document::~text_document() = default;

text_change text_document::replace(std::size_t offset, std::size_t removed, std::string_view added,
                                   bool merge) {
    const std::string& t = *m_current.m_tree->text;
    offset = std::min(offset, t.size());
    removed = std::min(removed, t.size() - offset);
    std::string next = t.substr(0, offset);
    next.append(added);
    next.append(t, offset + removed);
    text_change change{offset,          removed,
                       added.size(),    count_lf(std::string_view(t).substr(offset, removed)),
                       count_lf(added), m_current.version(),
                       m_next_version};
    text_snapshot before = m_current;
    m_current = text_snapshot::from_text(std::move(next));
    m_current.m_version = m_next_version++;
    auto& h = *m_history;
    h.undone.clear();
    if (merge && !h.closed && !h.done.empty() && h.done.back().mergeable &&
        h.done.back().change.offset + h.done.back().change.added == offset && removed == 0) {
        h.done.back().after = m_current;
        h.done.back().change.added += added.size();
        h.done.back().change.added_lines += change.added_lines;
        h.done.back().change.after = change.after;
    } else {
        h.done.push_back({before, m_current, change, merge});
    }
    h.closed = !merge;
    return change;
}

text_change text_document::replace(std::size_t offset, std::size_t removed,
                                   const text_snapshot& added) {
    return replace(offset, removed, *added.contiguous());
}

text_change text_document::assign(const text_snapshot& text, bool keep_history) {
    text_change change{0,
                       size(),
                       text.size(),
                       m_current.line_count() - 1,
                       text.line_count() - 1,
                       m_current.version(),
                       m_next_version};
    text_snapshot before = m_current;
    m_current = text;
    m_current.m_version = m_next_version++;
    if (keep_history) {
        m_history->undone.clear();
        m_history->done.push_back({before, m_current, change, false});
        m_history->closed = true;
    } else {
        clear_history();
    }
    return change;
}

void text_document::adopt(std::shared_ptr<const std::string> text, std::uint64_t version) {
    (void)text;
    (void)version;  // every state is written out already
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
    auto step = h.done.back();
    h.done.pop_back();
    m_current = step.before;
    m_current.m_version = m_next_version++;
    text_change c{step.change.offset,      step.change.added,         step.change.removed,
                  step.change.added_lines, step.change.removed_lines, step.after.version(),
                  m_current.version()};
    step.before = m_current;
    h.undone.push_back(step);
    h.closed = true;
    return undo_step{c, c.offset, c.offset + c.added};
}

std::optional<undo_step> text_document::redo() {
    auto& h = *m_history;
    if (h.undone.empty()) return std::nullopt;
    auto step = h.undone.back();
    h.undone.pop_back();
    const std::uint64_t from = m_current.version();
    m_current = step.after;
    m_current.m_version = m_next_version++;
    text_change c = step.change;
    c.before = from;
    c.after = m_current.version();
    step.after = m_current;
    h.done.push_back(step);
    h.closed = true;
    return undo_step{c, c.offset, c.offset + c.added};
}

void text_document::close_step() {
    m_history->closed = true;
}
void text_document::clear_history() {
    m_history->done.clear();
    m_history->undone.clear();
    m_history->closed = true;
}

}  // namespace kestrune::document
