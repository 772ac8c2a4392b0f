// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Escapes outside and inside sets, as the matcher reads them.
#include <algorithm>
#include <limits>

#include "names.h"
#include "parser.h"

namespace kestrune::syntax::detail {

namespace {

// The single-letter class escapes the matcher knows: `\d \h \l \s \u \w` and their capitals,
// and `\V` (`\v` is a class outside sets only).
bool is_class_letter(char32_t c) {
    // Reads the escape after a backslash into nodes. Class letters become char_class nodes,
    // anchors and other special escapes become their own kinds, digits and \g or \k become
    // backreferences, and \p or \P become property nodes; anything else becomes a literal whose
    // value unescape computes. Each method starts with m_pos on a known character and leaves it
    // just past what it consumed, and each node spans from the backslash to that point.
    // parse_quote turns the text between \Q and \E into separate literals appended to the current
    // sequence.
    switch (c) {
        case U'd':
        case U'h':
        case U'l':
        case U's':
        case U'u':
        case U'w':
            return true;
        default:
            return false;
    }
}
bool is_negated_class_letter(char32_t c) {
    switch (c) {
        case U'D':
        case U'H':
        case U'L':
        case U'S':
        case U'U':
        case U'V':
        case U'W':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Sets negated for the capitals and returns true for a class letter in either case. Lowercase \v
// is not in either list, so it is not a class here.
bool is_set_class_escape(char32_t c, bool& negated) {
    negated = is_negated_class_letter(c);
    return negated || is_class_letter(c);
}

std::uint32_t parser::parse_escape() {
    const std::size_t backslash = m_pos;
    // m_pos moves from the backslash to the escaped character. A lone backslash at the end of the
    // pattern fails.
    ++m_pos;
    if (at_end()) fail(error_kind::trailing_backslash, backslash, backslash + 1);
    const char32_t c = at(m_pos);
    const auto simple = [&](node_kind kind) {
        ++m_pos;
        return add(kind, backslash, m_pos);
    };
    const auto char_class = [&](bool negated) {
        const std::uint32_t index = simple(node_kind::char_class);
        // The node name is the lowercase letter, so \D and \d both get the name "d" and differ
        // only in negated.
        m_nodes[index].name = static_cast<char>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c);
        m_nodes[index].negated = negated;
        return index;
    };
    // Outside sets \v is a class, so it is caught here before unescape could turn it into a
    // vertical tab.
    if (is_class_letter(c) || c == U'v') return char_class(false);
    if (is_negated_class_letter(c)) return char_class(true);
    switch (c) {
        case U'0':
        case U'1':
        case U'2':
        case U'3':
        case U'4':
        case U'5':
        case U'6':
        case U'7':
        case U'8':
        case U'9':
            // Every digit goes to parse_backref_digit, which keeps \0 as an octal literal.
            return parse_backref_digit(backslash);
        case U'<':
            return simple(node_kind::word_start);
        case U'>':
            return simple(node_kind::word_end);
        // \A and \` are two spellings of the same anchor, as are \z and \' below.
        case U'A':
        case U'`':
            return simple(node_kind::text_start);
        case U'z':
        case U'\'':
            return simple(node_kind::text_end);
        case U'Z':
            return simple(node_kind::text_end_newline);
        case U'b':
            return simple(node_kind::word_boundary);
        case U'B':
            return simple(node_kind::not_word_boundary);
        case U'C':
            return simple(node_kind::any_char);
        case U'X':
            return simple(node_kind::grapheme);
        case U'G':
            return simple(node_kind::search_start);
        case U'K':
            return simple(node_kind::keep_out);
        case U'p':
            return parse_property(backslash, false);
        case U'P':
            return parse_property(backslash, true);
        case U'g':
        case U'k':
            return parse_named_backref(backslash);
        case U'R':
            // The matcher reads `\R` as a group of three nested bodies.
            if (m_depth + 3 > 400) fail(error_kind::too_deep, backslash, backslash + 2);
            return simple(node_kind::newline);
        default:
            break;
    }
    // Anything else is a single character. unescape advances m_pos past the whole escape, so for
    // "\x41" the literal spans four characters and has value 0x41.
    const char32_t value = unescape(backslash);
    const std::uint32_t literal = add(node_kind::literal, backslash, m_pos);
    m_nodes[literal].value = value;
    return literal;
}

char32_t parser::unescape(std::size_t backslash) {
    if (at_end()) fail(error_kind::trailing_backslash, backslash, backslash + 1);
    // Starts on the character after the backslash. A letter not handled below stands for itself,
    // so "\." is a dot.
    char32_t result = at(m_pos);
    switch (result) {
        case U'a':
            result = 7;
            break;
        case U'e':
            result = 27;
            break;
        case U'f':
            result = U'\f';
            break;
        case U'n':
            result = U'\n';
            break;
        case U'r':
            result = U'\r';
            break;
        case U't':
            result = U'\t';
            break;
        case U'v':
            result = U'\v';
            break;
        case U'b':
            result = U'\b';
            break;
        case U'c':
            ++m_pos;
            if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
            // The control character is the next character's code modulo 32: \cA gives 65 % 32 = 1,
            // and \ca gives 97 % 32 = 1 as well.
            result = at(m_pos) % 32;
            break;
        case U'x': {
            ++m_pos;
            if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
            if (at(m_pos) == U'{') {
                ++m_pos;
                if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
                // read_number advances m_pos past the hex digits, and a negative result is taken
                // as none read. The value must fit in int32 and a "}" must follow, so "\x{41}"
                // gives 0x41.
                const std::intmax_t value = read_number(m_pos, m_end, 16);
                if (at_end() || value < 0 || value > std::numeric_limits<std::int32_t>::max() ||
                    at(m_pos) != U'}')
                    fail(error_kind::bad_escape, backslash, m_pos + 1);
                ++m_pos;
                // Returns directly, because m_pos is already past the "}" and the shared increment
                // at the end must not run.
                return static_cast<char32_t>(value);
            }
            // Without braces, at most two hex digits are read, fewer near the end of the pattern.
            // "\x4g" gives 4 and leaves m_pos on the g.
            const std::size_t digits = std::min<std::size_t>(2, m_end - m_pos);
            const std::intmax_t value = read_number(m_pos, m_pos + digits, 16);
            if (value < 0) fail(error_kind::bad_escape, backslash, m_pos + 1);
            return static_cast<char32_t>(value);
        }
        case U'0':
        case U'1':
        case U'2':
        case U'3':
        case U'4':
        case U'5':
        case U'6':
        case U'7':
        case U'8':
        case U'9': {
            // Octal: a 0 and up to three more octal digits.
            std::size_t first = m_pos;
            // The first digit must be 0, so 1 to 9 fail here (8 and 9 are not octal at all). The
            // check reads a copy of m_pos, so the 0 is read again below.
            if (read_number(first, first + 1, 8) != 0)
                fail(error_kind::bad_escape, backslash, m_pos + 1);
            const std::size_t digits = std::min<std::size_t>(4, m_end - m_pos);
            // Up to four digits are read, counting the 0: "\0101" gives octal 101 = 65, and "\012"
            // gives 10.
            const std::intmax_t value = read_number(m_pos, m_pos + digits, 8);
            return static_cast<char32_t>(value);
        }
        case U'N': {
            ++m_pos;
            if (at_end() || at(m_pos) != U'{') fail(error_kind::bad_escape, backslash, m_pos);
            const std::size_t name_first = m_pos + 1;
            while (!at_end() && at(m_pos) != U'}') ++m_pos;
            if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
            const std::size_t name_last = m_pos;
            ++m_pos;
            // The text inside the braces is looked up as a character name. An empty result means
            // the name is unknown, and a name that stands for more than one character fails as a
            // bad escape.
            const std::u32string element = collating_element(
                std::u32string_view(m_points).substr(name_first, name_last - name_first));
            if (element.empty())
                fail(error_kind::unknown_character_name, name_first, name_last,
                     utf8(name_first, name_last));
            if (element.size() != 1) fail(error_kind::bad_escape, backslash, m_pos);
            return element.front();
        }
        default:
            break;
    }
    // Consumes the escaped character, or the control character after \c.
    ++m_pos;
    return result;
}

std::uint32_t parser::parse_backref_digit(std::size_t backslash) {
    const char32_t digit = at(m_pos);
    // \0 starts an octal literal, not a reference.
    if (digit == U'0') {
        const char32_t value = unescape(backslash);
        const std::uint32_t literal = add(node_kind::literal, backslash, m_pos);
        m_nodes[literal].value = value;
        return literal;
    }
    // Only one digit is read, so "\12" is a reference to group 1 followed by a literal 2.
    ++m_pos;
    const std::uint32_t reference = add(node_kind::backreference, backslash, m_pos);
    const auto number = static_cast<std::int32_t>(digit - U'0');
    m_nodes[reference].number = number;
    // The highest reference number seen and the position of its backslash are kept on the parser.
    if (number > m_max_backref) {
        m_max_backref = number;
        m_max_backref_at = backslash;
    }
    return reference;
}

std::uint32_t parser::parse_named_backref(std::size_t backslash) {
    ++m_pos;
    if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
    char32_t close = 0;
    const char32_t open = at(m_pos);
    // The optional opener picks its closer: { pairs with }, < with >, and ' with '.
    if (open == U'{' || open == U'<' || open == U'\'') {
        close = open == U'{' ? U'}' : open == U'<' ? U'>' : U'\'';
        ++m_pos;
        if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
    }
    const bool negative = at(m_pos) == U'-';
    if (negative) {
        ++m_pos;
        if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
    }
    std::size_t after = m_pos;
    // The number is read into a copy, so m_pos still marks where a name would start if no digits
    // are found.
    std::intmax_t number = read_number(after, m_end, 10);
    std::string name;
    bool by_name = false;
    // No digits inside delimiters means a name, read up to the closer or the end of the pattern.
    // Without a delimiter, only a number is accepted.
    if (number < 0 && close) {
        const std::size_t name_first = m_pos;
        while (!at_end() && at(m_pos) != close) ++m_pos;
        name = utf8(name_first, m_pos);
        by_name = true;
        after = m_pos;
    }
    const std::uint32_t reference = add(node_kind::backreference, backslash, after);
    node& ref = m_nodes[reference];
    if (by_name) {
        // A name counts only once a group of that name has been opened.
        const auto known = std::find_if(m_names.begin(), m_names.end(),
                                        [&](const named_group& g) { return g.name == name; });
        // Only groups already opened are in m_names, so a name that appears later in the pattern
        // fails, and so does a "-" before a name. When two groups share a name, the first one
        // recorded wins. The error mark includes the closer when one is present.
        if (negative || known == m_names.end())
            fail(error_kind::missing_name, backslash, after + (close && after < m_end ? 1 : 0),
                 name);
        ref.name = name;
        ref.number = known->number;
    } else {
        if (negative) {
            // Counted back from the groups opened so far (the matcher does this even when no
            // number follows the "-").
            number = 1 + (static_cast<std::intmax_t>(m_mark_count) - number);
            m_nodes[reference].relative = true;
        }
        constexpr std::intmax_t hash_floor = std::intmax_t{1} << 30;
        // A group number must lie between 1 and 2^30 - 1.
        if (number <= 0 || number >= hash_floor)
            fail(error_kind::missing_group, backslash, after + (close && after < m_end ? 1 : 0),
                 std::to_string(number));
        m_nodes[reference].number = static_cast<std::int32_t>(number);
        if (number > m_max_backref) {
            m_max_backref = number;
            m_max_backref_at = backslash;
        }
    }
    // m_pos moves past the number or name, and a delimited form must end with its closer.
    m_pos = after;
    if (close) {
        if (at_end() || at(m_pos) != close) fail(error_kind::bad_escape, backslash, m_pos);
        ++m_pos;
    }
    // The node was added with a span that ends at the number or name, so it is widened here to
    // include the closer.
    set_span(reference, backslash, m_pos);
    return reference;
}

std::uint32_t parser::parse_property(std::size_t backslash, bool negated) {
    ++m_pos;
    if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
    std::size_t name_first = m_pos;
    std::size_t name_last = m_pos + 1;
    // Without braces the name is the one character after p or P, as in "\pL". With braces it is
    // everything up to "}", as in "\p{Greek}".
    if (at(m_pos) == U'{') {
        name_first = m_pos + 1;
        while (!at_end() && at(m_pos) != U'}') ++m_pos;
        if (at_end()) fail(error_kind::bad_escape, backslash, m_pos);
        name_last = m_pos;
    }
    // Steps past the single letter or the "}".
    ++m_pos;
    const std::u32string_view name =
        std::u32string_view(m_points).substr(name_first, name_last - name_first);
    if (!is_class_name(name))
        fail(error_kind::unknown_class, name_first == name_last ? backslash : name_first,
             name_first == name_last ? m_pos : name_last, utf8(name_first, name_last));
    const std::uint32_t property = add(node_kind::property, backslash, m_pos);
    m_nodes[property].name = utf8(name_first, name_last);
    m_nodes[property].negated = negated;
    return property;
}

std::uint32_t parser::parse_quote(std::size_t backslash, std::uint32_t sequence,
                                  repeat_target& target) {
    // Skips the "\Q". The quoted text runs to the first \E, or to the end of the pattern when no
    // \E follows.
    m_pos = backslash + 2;
    const std::size_t first = m_pos;
    std::size_t last = m_end;
    while (true) {
        while (!at_end() && at(m_pos) != U'\\') ++m_pos;
        if (at_end()) break;
        // A backslash as the last character leaves nothing to test for E, which fails as an
        // unterminated quote.
        if (++m_pos == m_end) fail(error_kind::unterminated_quote, m_pos - 1, m_pos);
        if (at(m_pos) == U'E') {
            ++m_pos;
            // last is the index of the backslash before E, so "\Qa+\E" quotes just a and +.
            last = m_pos - 2;
            break;
        }
    }
    // Each character becomes its own literal in the enclosing sequence, and target moves to the
    // newest one, so in "\Qab\E*" the star repeats only b. An empty quote adds nothing and leaves
    // target unchanged.
    for (std::size_t i = first; i < last; ++i) {
        const std::uint32_t literal = add(node_kind::literal, i, i + 1);
        m_nodes[literal].value = at(i);
        auto& children = m_nodes[sequence].children;
        children.push_back(literal);
        target = {true, static_cast<std::uint32_t>(children.size() - 1)};
    }
    // No node of its own is made, since the literals are already in the sequence.
    return 0;
}

}  // namespace kestrune::syntax::detail
