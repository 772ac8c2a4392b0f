// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Bracketed sets, as the matcher reads them.
#include "names.h"
#include "parser.h"

namespace kestrune::syntax::detail {

// Reads a bracketed set into set nodes, starting at the parser's cursor. parse_set records the "["
// and adds the set node, then set_reader moves the shared cursor on to the closing "]". read sends
// each item to one of three places: inner for "[", a char_class node for a set class escape, or
// item. item reads one end through next_char and joins two ends written with "-" into a range.
// Each item becomes a child of the set node. Ranges are also kept aside, so check_ranges can
// compare their ends once the set, and with it its ignore_case flag, is complete. Errors go
// through the parser's fail, spanning the offending text.
bool is_set_class_escape(char32_t c, bool& negated);

namespace {

// One end of a range or a single item: one or two code points.
struct set_char {
    char32_t first = 0;
    // Filled only by a collating element of two code points; single characters leave it 0, and
    // check_ranges reads 0 as absent.
    char32_t second = 0;
    std::uint32_t node = 0;
};

class set_reader {
public:
    set_reader(parser& p, std::size_t open, std::uint32_t set) : m_p(p), m_open(open), m_set(set) {}

    // Reads up to the closing "]"; returns the set, or the word-boundary node `[[:<:]]` reads as.
    std::uint32_t read();

private:
    void item();
    set_char next_char();
    bool inner();
    // Every item goes through here, so m_empty stays true only until the first child. next_char
    // and inner rely on it to allow a leading "-" and the [[:<:]] form.
    void push(std::uint32_t node) {
        m_p.m_nodes[m_set].children.push_back(node);
        m_empty = false;
    }
    // The error always spans the opening "[", one character wide, however far the reader has got.
    [[noreturn]] void unclosed() { m_p.fail(error_kind::unclosed_set, m_open, m_open + 1); }
    void check_ranges();
    // The reader moves the parser's own cursor, so the caller finds it just past whatever read
    // consumed.
    std::size_t& pos() { return m_p.m_pos; }

    parser& m_p;
    std::size_t m_open;
    std::uint32_t m_set;
    bool m_empty = true;
    std::vector<std::pair<set_char, set_char>> m_ranges;
};

std::uint32_t set_reader::read() {
    const std::size_t base = pos();
    std::size_t item_base = pos();
    while (!m_p.at_end()) {
        const char32_t c = m_p.at(pos());
        // "^" negates only right after the "["; anywhere else it falls through to item as a
        // literal.
        if (c == U'^' && pos() == base) {
            m_p.m_nodes[m_set].negated = true;
            ++pos();
            item_base = pos();
        } else if (c == U']' && pos() != item_base) {
            ++pos();
            m_p.set_span(m_set, m_open, pos());
            check_ranges();
            return m_set;
        } else if (c == U'[') {
            // inner has just added the word-boundary node, so the newest node is returned in place
            // of the set node.
            if (!inner()) return static_cast<std::uint32_t>(m_p.m_nodes.size() - 1);
        } else if (c == U'\\') {
            const std::size_t backslash = pos();
            bool negated = false;
            const char32_t letter = m_p.at(pos() + 1);
            if (is_set_class_escape(letter, negated)) {
                pos() += 2;
                const std::uint32_t cls = m_p.add(node_kind::char_class, backslash, pos());
                // A negated escape is stored under its lowercase letter plus the negated flag: a
                // capital D gives 'd', negated.
                m_p.m_nodes[cls].name = static_cast<char>(negated ? letter - U'A' + U'a' : letter);
                m_p.m_nodes[cls].negated = negated;
                push(cls);
            } else {
                item();
            }
        } else {
            item();
        }
    }
    // Running out of pattern before a closing "]" is an unclosed set.
    unclosed();
}

// One character or collating element, or a range of them.
void set_reader::item() {
    const std::size_t start = pos();
    const set_char low = next_char();
    // A set still needs its "]", so a pattern that ends after one character fails here.
    if (m_p.at_end()) unclosed();
    if (m_p.at(pos()) == U'-') {
        ++pos();
        if (m_p.at_end()) unclosed();
        // A "-" right before "]" does not make a range: "[a-]" holds 'a' and '-'. The step back
        // below leaves the "-" to be read as an item of its own.
        if (m_p.at(pos()) != U']') {
            const set_char high = next_char();
            const std::uint32_t range = m_p.add(node_kind::set_range, start, pos());
            m_p.m_nodes[range].children = {low.node, high.node};
            push(range);
            m_ranges.emplace_back(low, high);
            // Points the low end at the range node, so check_ranges reports a reversed range over
            // the whole "a-z" span.
            m_ranges.back().first.node = range;
            // After a range, a further "-" is allowed only as the last item: "[a-z-]" leaves it
            // for next_char, while "[a-z-b]" fails at the "-".
            if (m_p.at(pos()) == U'-') {
                ++pos();
                if (m_p.at_end()) unclosed();
                if (m_p.at(pos()) == U']') {
                    --pos();  // a "-" just before the "]" stands for itself
                    return;
                }
                m_p.fail(error_kind::class_in_range, pos() - 1, pos());
            }
            return;
        }
        --pos();
    }
    push(low.node);
}

set_char set_reader::next_char() {
    const std::size_t start = pos();
    const char32_t c = m_p.at(start);
    set_char result;
    if (c == U'-') {
        // While the set is still empty a "-" is taken anywhere, as in "[-a]". After that it is
        // allowed only just before "]", which is checked by peeking and stepping back.
        if (!m_empty) {
            ++pos();
            if (m_p.at_end() || m_p.at(pos()) != U']')
                m_p.fail(error_kind::class_in_range, start, start + 1);
            --pos();
        }
        result.first = c;
        ++pos();
    } else if (c == U'\\') {
        ++pos();
        result.first = m_p.unescape(start);
    } else if (c == U'[' && m_p.at(start + 1) == U'.' && start + 1 < m_p.m_end) {
        // A collating element [.name.]
        pos() += 2;
        if (m_p.at_end()) unclosed();
        const std::size_t name_first = pos();
        // The first name character is taken without a check, so "[...]" names the element "."; the
        // scan then stops at the next ".".
        ++pos();
        if (m_p.at_end()) m_p.fail(error_kind::unknown_character_name, start, pos());
        while (!m_p.at_end() && m_p.at(pos()) != U'.') ++pos();
        const std::size_t name_last = pos();
        if (m_p.at_end()) m_p.fail(error_kind::unknown_character_name, start, pos());
        ++pos();
        if (m_p.at_end() || m_p.at(pos()) != U']')
            m_p.fail(error_kind::unknown_character_name, start, pos());
        ++pos();
        const std::u32string element = collating_element(
            std::u32string_view(m_p.m_points).substr(name_first, name_last - name_first));
        // Only elements of one or two code points are accepted, and value2 stays 0 for one.
        if (element.empty() || element.size() > 2)
            m_p.fail(error_kind::unknown_character_name, name_first, name_last,
                     m_p.utf8(name_first, name_last));
        result.first = element[0];
        result.second = element.size() > 1 ? element[1] : 0;
        result.node = m_p.add(node_kind::collating, start, pos());
        m_p.m_nodes[result.node].value = result.first;
        m_p.m_nodes[result.node].value2 = result.second;
        m_p.m_nodes[result.node].name = m_p.utf8(name_first, name_last);
        // Returns early because the collating node stands in for the literal node made below.
        return result;
    } else {
        // A "[" as the pattern's last code point fails as an unknown character name, not as an
        // unclosed set.
        if (c == U'[' && start + 1 >= m_p.m_end)
            m_p.fail(error_kind::unknown_character_name, start, start + 1);
        result.first = c;
        ++pos();
    }
    result.node = m_p.add(node_kind::literal, start, pos());
    m_p.m_nodes[result.node].value = result.first;
    return result;
}

// "[" inside a set: a class [:name:], an equivalence class [=a=], a collating element, or "[".
// False when it read `[[:<:]]` or `[[:>:]]`, which end the set as a word boundary.
bool set_reader::inner() {
    const std::size_t start = pos();
    ++pos();
    if (m_p.at_end()) unclosed();
    const char32_t kind = m_p.at(pos());
    // If neither ":" nor "=" follows, the reader steps back to the "[" and lets item read it. It
    // then becomes a literal "[" or, through next_char, a collating element "[.x.]" that may begin
    // a range.
    if (kind != U':' && kind != U'=') {
        --pos();
        item();
        return true;
    }
    ++pos();
    if (m_p.at_end()) unclosed();
    std::size_t name_first = pos();
    // As in next_char, the name takes at least one character, and the scan stops at the next
    // character equal to the opening ":" or "=".
    ++pos();
    if (m_p.at_end()) unclosed();
    while (!m_p.at_end() && m_p.at(pos()) != kind) ++pos();
    const std::size_t name_last = pos();
    if (m_p.at_end()) unclosed();
    ++pos();
    // The closing "]" is checked here but consumed only when the node is made.
    if (m_p.at_end() || m_p.at(pos()) != U']') unclosed();
    if (kind == U'=') {
        const std::u32string element = collating_element(
            std::u32string_view(m_p.m_points).substr(name_first, name_last - name_first));
        if (element.empty() || element.size() > 2)
            m_p.fail(error_kind::unknown_character_name, name_first, name_last,
                     m_p.utf8(name_first, name_last));
        ++pos();
        const std::uint32_t equivalence = m_p.add(node_kind::equivalence, start, pos());
        m_p.m_nodes[equivalence].value = element[0];
        m_p.m_nodes[equivalence].value2 = element.size() > 1 ? element[1] : 0;
        m_p.m_nodes[equivalence].name = m_p.utf8(name_first, name_last);
        push(equivalence);
        return true;
    }
    bool negated = false;
    // A "^" after the ":" negates the class: "[:^digit:]" gives name "digit", negated.
    if (m_p.at(name_first) == U'^') {
        ++name_first;
        negated = true;
    }
    const std::u32string_view name =
        std::u32string_view(m_p.m_points).substr(name_first, name_last - name_first);
    if (!is_class_name(name)) {
        // An unknown one-character name is allowed only before any item, and only when a second
        // "]" follows. In that case "[[:<:]]" becomes word_start spanning from the outer "[",
        // while "[a[:<:]]" fails as unknown_class.
        if (m_empty && name.size() == 1) {
            ++pos();
            if (!m_p.at_end() && m_p.at(pos()) == U']' && (name[0] == U'<' || name[0] == U'>')) {
                ++pos();
                m_p.add(name[0] == U'<' ? node_kind::word_start : node_kind::word_end, m_open,
                        pos());
                return false;
            }
        }
        m_p.fail(error_kind::unknown_class, name_first, name_last, m_p.utf8(name_first, name_last));
    }
    ++pos();
    const std::uint32_t cls = m_p.add(node_kind::posix_class, start, pos());
    m_p.m_nodes[cls].name = m_p.utf8(name_first, name_last);
    m_p.m_nodes[cls].negated = negated;
    push(cls);
    return true;
}

// The matcher checks the ranges once the set is closed, each end folded when ignoring case.
void set_reader::check_ranges() {
    const bool fold = (m_p.m_nodes[m_set].flags & ignore_case) != 0;
    const auto key = [fold](const set_char& c) {
        // Each end becomes a string of one or two code points compared lexicographically, so a
        // two-code-point end sorts after a single end equal to its first code point, and "[z-a]"
        // fails.
        std::u32string s(1, fold ? fold_case(c.first) : c.first);
        if (c.second) s.push_back(fold ? fold_case(c.second) : c.second);
        return s;
    };
    for (const auto& [low, high] : m_ranges) {
        if (key(low) > key(high)) {
            // low.node is the range node, so the error spans the whole written range.
            const span& where = m_p.m_nodes[low.node].where;
            m_p.fail(error_kind::reversed_range, where.char_begin, where.char_end,
                     m_p.utf8(where.char_begin, where.char_end));
        }
    }
}

}  // namespace

std::uint32_t parser::parse_set() {
    const std::size_t open = m_pos;
    ++m_pos;
    // A "[" at the very end of the pattern is unclosed before any node is added.
    if (at_end()) fail(error_kind::unclosed_set, open, open + 1);
    const std::uint32_t set = add(node_kind::set, open, open + 1);
    set_reader reader(*this, open, set);
    return reader.read();
}

}  // namespace kestrune::syntax::detail
