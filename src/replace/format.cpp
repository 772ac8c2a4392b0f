// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads a replacement format the way Boost's formatter reads it with format_perl over a
// u32regex match: code point by code point, digits as ICU's u_digit reads them. Each branch
// below follows one branch of Boost's format_perl, format_escape or handle_perl_verb.

#include "format.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <limits>

namespace kestrune::replace {
namespace {

/// A run of digits: its value (saturated) and the code point after it.
struct number {
    // digits() saturates this at 2^40, so a long run of digits never overflows.
    std::uint64_t value = 0;
    std::size_t end = 0;
};

// The reader first decodes the whole format to code points, then walks them once with m_pos,
// appending items to m_format. The first fault stops the walk and is kept in m_fault. A reader is
// built for one read() only.
class format_reader {
public:
    format_reader(std::string_view text, const format_groups& groups)
        : m_text(text), m_groups(groups) {}

    format_result read();

private:
    bool decode();
    void literal(UChar32 c);
    void push(format_item::kind what, std::uint32_t first = 0);
    std::optional<number> digits(std::size_t from, std::size_t to, int radix) const;
    [[nodiscard]] std::size_t size() const { return m_points.size(); }
    [[nodiscard]] UChar32 at(std::size_t i) const { return m_points[i]; }
    bool fail(std::string message, std::size_t first, std::size_t end);
    bool group(std::uint64_t g, std::size_t first, std::size_t end);
    bool last_group(std::size_t first, std::size_t end);
    bool dollar();
    bool named(std::size_t first);
    bool verb(std::size_t first, bool brace);
    bool escape();
    std::string utf8(std::size_t first, std::size_t end) const {
        return std::string(m_text.substr(m_offsets[first], m_offsets[end] - m_offsets[first]));
    }

    std::string_view m_text;
    const format_groups& m_groups;
    std::vector<UChar32> m_points;
    // This holds one more entry than m_points, so m_offsets[end] is valid for end == size() and
    // utf8() and fail() can take a range that reaches the end.
    std::vector<std::size_t> m_offsets;  ///< byte offset of each code point, and of the end
    std::size_t m_pos = 0;
    parsed_format m_format;
    std::optional<format_fault> m_fault;
};

bool format_reader::decode() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_text.data());
    const auto length = static_cast<std::int32_t>(m_text.size());
    // The UTF-8 macros take int32_t lengths, so a longer text is refused.
    if (m_text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    std::int32_t i = 0;
    while (i < length) {
        m_offsets.push_back(static_cast<std::size_t>(i));
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT yields a negative code point for an ill-formed sequence, and any such sequence
        // rejects the whole format.
        if (c < 0) return false;
        m_points.push_back(c);
    }
    m_offsets.push_back(m_text.size());
    return true;
}

void format_reader::literal(UChar32 c) {
    const std::size_t before = m_format.literals.size();
    char buffer[U8_MAX_LENGTH];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, c);
    m_format.literals.append(buffer, static_cast<std::size_t>(n));
    auto& items = m_format.items;
    // Consecutive literal bytes join one item when the last item is a literal that ends exactly
    // where the new bytes start. "ab" gives one item of count 2, while "a$1b" gives two literal
    // items around the group.
    if (!items.empty() && items.back().what == format_item::kind::literal &&
        items.back().first + items.back().count == before) {
        items.back().count += static_cast<std::uint32_t>(n);
    } else {
        items.push_back({format_item::kind::literal, static_cast<std::uint32_t>(before),
                         static_cast<std::uint32_t>(n)});
    }
}

void format_reader::push(format_item::kind what, std::uint32_t first) {
    // Non-literal items carry no bytes, so their count is 0. first is a group number, an index
    // into names, or unused.
    m_format.items.push_back({what, first, 0});
}

// Boost's global_toi over the traits' value(): ICU digits of any script.
std::optional<number> format_reader::digits(std::size_t from, std::size_t to, int radix) const {
    // The reader takes digits of the radix, as u_digit reads them in any script, from `from` up to
    // `to`. The value saturates at 2^40, so "$99999999999999" yields 2^40.
    number n{0, from};
    while (n.end < to) {
        const std::int32_t d = u_digit(at(n.end), static_cast<std::int8_t>(radix));
        if (d < 0) break;
        n.value = std::min<std::uint64_t>(
            n.value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d),
            std::uint64_t{1} << 40);
        ++n.end;
    }
    // No digit at `from` gives nothing rather than zero, so callers can tell "$0" from "$x".
    if (n.end == from) return std::nullopt;
    return n;
}

bool format_reader::fail(std::string message, std::size_t first, std::size_t end) {
    // The fault keeps both a byte range and a code-point range. For "é$9" with first 1 and end 3,
    // the bytes are offset 2 with length 2, and the code points are index 1 with count 2.
    m_fault =
        format_fault{std::move(message),
                     {m_offsets[first], m_offsets[end] - m_offsets[first], first, end - first}};
    return false;
}

bool format_reader::group(std::uint64_t g, std::size_t first, std::size_t end) {
    // Group 0 is the whole match and is always accepted. With 3 groups, "$7" fails with "表达式没有第 7
    // 组（共 3 组）".
    if (g > m_groups.group_count()) {
        const std::string shown =
            g >= (std::uint64_t{1} << 40) ? utf8(first, end) : std::to_string(g);
        return fail(m_groups.group_count() == 0
                        ? "表达式没有捕获组，" + utf8(first, end) + " 无组可引用"
                        : "表达式没有第 " + shown + " 组（共 " +
                              std::to_string(m_groups.group_count()) + " 组）",
                    first, end);
    }
    push(format_item::kind::group, static_cast<std::uint32_t>(g));
    return true;
}

// "$+" is the group with the highest number, whether or not it took part.
bool format_reader::last_group(std::size_t first, std::size_t end) {
    if (m_groups.group_count() == 0) {
        return fail("表达式没有捕获组，" + utf8(first, end) + " 无组可引用", first, end);
    }
    // With 3 groups, "$+" becomes group 3.
    return group(m_groups.group_count(), first, end);
}

// "$+{name}": the first group of that name that took part in the match.
bool format_reader::named(std::size_t first) {
    // On entry m_pos is at "{". The name runs to the first "}", with no escaping.
    const std::size_t base = m_pos + 1;  // after "{"
    std::size_t close = base;
    while (close < size() && at(close) != '}') ++close;
    if (close == size()) return fail("$+{ 缺少右花括号 }", first, size());
    const std::string name = utf8(base, close);
    std::vector<std::uint32_t> groups;
    // Every group with the name is kept, in number order. An empty name matches none.
    for (std::size_t g = 1; g <= m_groups.group_count(); ++g) {
        if (!name.empty() && m_groups.names[g] == name)
            groups.push_back(static_cast<std::uint32_t>(g));
    }
    if (groups.empty()) {
        return fail(name.empty() ? "$+{} 里缺少组名" : "表达式没有名为“" + name + "”的组", first,
                    close + 1);
    }
    push(format_item::kind::named, static_cast<std::uint32_t>(m_format.names.size()));
    m_format.names.push_back(std::move(groups));
    // m_pos moves past "}" only on success.
    m_pos = close + 1;
    return true;
}

// Perl's long names, as Boost's handle_perl_verb takes them; true when one was read (or was
// at fault), false when "$" starts none.
bool format_reader::verb(std::size_t first, bool brace) {
    enum class meaning { whole, prefix, suffix, last_paren, last_closed };
    struct word {
        std::u32string_view text;
        meaning what;
    };
    static constexpr std::array<word, 6> words{{
        {U"MATCH", meaning::whole},
        {U"PREMATCH", meaning::prefix},
        {U"POSTMATCH", meaning::suffix},
        {U"LAST_PAREN_MATCH", meaning::last_paren},
        {U"LAST_SUBMATCH_RESULT", meaning::last_closed},
        {U"^N", meaning::last_closed},
    }};
    std::size_t p = m_pos;
    if (p == size()) return false;
    // Inside braces a leading "^" is skipped, so "${^MATCH}" reads like "$MATCH".
    if (brace && at(p) == '^') ++p;
    for (const word& w : words) {
        // Each word is compared with the code points at p. Without braces the word need not end
        // there, so "$MATCHES" reads as "$MATCH" followed by the literal "ES".
        if (size() - p < w.text.size()) continue;
        if (!std::equal(w.text.begin(), w.text.end(),
                        m_points.begin() + static_cast<std::ptrdiff_t>(p),
                        [](char32_t a, UChar32 b) { return static_cast<UChar32>(a) == b; })) {
            continue;
        }
        std::size_t end = p + w.text.size();
        if (brace) {
            // A braced word must be closed right away; otherwise "$" starts no verb and dollar()
            // reports the brace instead.
            if (end == size() || at(end) != '}') return false;
            ++end;
        }
        // m_pos is set before the switch, so a fault below still consumes the word.
        m_pos = end;
        switch (w.what) {
            case meaning::whole:
                push(format_item::kind::group, 0);
                return true;
            case meaning::prefix:
                push(format_item::kind::prefix);
                return true;
            case meaning::suffix:
                push(format_item::kind::suffix);
                return true;
            case meaning::last_paren:
                // Any fault is already in m_fault. Returning true says a verb was read, and
                // dollar() then returns false when a fault was recorded.
                return last_group(first, end) || true;
            case meaning::last_closed:
                return fail("不支持 " + utf8(first, end) + "（最后闭合的组）", first, end) || true;
        }
    }
    return false;
}

bool format_reader::dollar() {
    // first indexes the "$", so every fault range below starts there.
    const std::size_t first = m_pos++;
    if (m_pos == size()) return fail("单独的 $：要写 $ 本身请用 $$", first, first + 1);
    switch (at(m_pos)) {
        case '&':
            ++m_pos;
            push(format_item::kind::group, 0);
            return true;
        case '`':
            ++m_pos;
            push(format_item::kind::prefix);
            return true;
        case '\'':
            ++m_pos;
            push(format_item::kind::suffix);
            return true;
        case '$':
            ++m_pos;
            literal('$');
            return true;
        case '+':
            ++m_pos;
            // "$+{" starts a named group; a bare "$+" is the highest group.
            if (m_pos < size() && at(m_pos) == '{') return named(first);
            return last_group(first, m_pos);
        default:
            break;
    }
    const bool brace = at(m_pos) == '{';
    if (brace) ++m_pos;
    // Unlike "\1", "$" takes every digit that follows: "$12" is group 12, and "$1a" is group 1
    // then "a".
    const auto n = digits(m_pos, size(), 10);
    // A braced number needs "}" right after its digits. "${12" or "${name}" falls through to the
    // verbs and then to a fault.
    if (!n || (brace && (n->end == size() || at(n->end) != '}'))) {
        if (verb(first, brace)) return !m_fault;
        if (!brace) return fail("单独的 $：要写 $ 本身请用 $$", first, first + 1);
        std::size_t close = m_pos;
        while (close < size() && at(close) != '}') ++close;
        if (close == size()) return fail("${ 缺少右花括号 }", first, size());
        // A closed brace holding something other than a number, such as "${name}", gets a hint
        // pointing to the named form.
        return fail("${…} 里只能写组号；引用命名组请写 $+{名字}", first, close + 1);
    }
    m_pos = n->end + (brace ? 1 : 0);
    return group(n->value, first, m_pos);
}

bool format_reader::escape() {
    const std::size_t first = m_pos++;
    // A trailing backslash stays as itself.
    if (m_pos == size()) {
        literal('\\');
        return true;
    }
    const UChar32 c = at(m_pos);
    switch (c) {
        case 'a':
            ++m_pos;
            literal('\a');
            return true;
        case 'f':
            ++m_pos;
            literal('\f');
            return true;
        case 'n':
            ++m_pos;
            literal('\n');
            return true;
        case 'r':
            ++m_pos;
            literal('\r');
            return true;
        case 't':
            ++m_pos;
            literal('\t');
            return true;
        case 'v':
            ++m_pos;
            literal('\v');
            return true;
        case 'e':
            ++m_pos;
            literal(27);
            return true;
        case 'l':
            ++m_pos;
            push(format_item::kind::next_lower);
            // changes_case is set by the four case-changing escapes but not by \E, which only ends
            // one.
            m_format.changes_case = true;
            return true;
        case 'u':
            ++m_pos;
            push(format_item::kind::next_upper);
            m_format.changes_case = true;
            return true;
        case 'L':
            ++m_pos;
            push(format_item::kind::lower);
            m_format.changes_case = true;
            return true;
        case 'U':
            ++m_pos;
            push(format_item::kind::upper);
            m_format.changes_case = true;
            return true;
        case 'E':
            ++m_pos;
            push(format_item::kind::end_case);
            return true;
        case 'c':
            ++m_pos;
            if (m_pos == size()) {
                literal('c');
            } else {
                // The next code point modulo 32 gives a control character: "\cA" is 65 % 32 = 1.
                literal(at(m_pos++) % 32);
            }
            return true;
        case 'x': {
            ++m_pos;
            if (m_pos == size()) {
                literal('x');
                return true;
            }
            if (at(m_pos) == '{') {
                const std::size_t brace = m_pos++;
                const auto n = digits(m_pos, size(), 16);
                if (!n) {  // Boost keeps "x{" and reads on after it
                    literal('x');
                    literal('{');
                    return true;
                }
                // Too large a number is a fault whether or not "}" follows (Boost drops digits or
                // truncates it).
                if (n->value > 0x10FFFF) {
                    // The closing brace, when present, is included in the fault's range.
                    m_pos = n->end + (n->end < size() && at(n->end) == '}' ? 1 : 0);
                    return fail(utf8(first, m_pos) + " 不是有效的 Unicode 字符", first, m_pos);
                }
                if (n->end == size() || at(n->end) != '}') {  // keeps "x", reads on from "{"
                    literal('x');
                    // "\x{41" therefore gives the literals "x{41": the "{" and the digits are read
                    // again as plain text.
                    m_pos = brace;
                    return true;
                }
                m_pos = n->end + 1;
                // Surrogate code points cannot be written as UTF-8, so they are refused just like
                // numbers past U+10FFFF.
                if (n->value >= 0xD800 && n->value < 0xE000) {
                    return fail(utf8(first, m_pos) + " 不是有效的 Unicode 字符", first, m_pos);
                }
                literal(static_cast<UChar32>(n->value));
                return true;
            }
            // Without braces at most two hex digits are read: "\x41z" gives "A" then "z", and
            // "\x4" gives U+0004.
            const auto n = digits(m_pos, std::min(size(), m_pos + 2), 16);
            if (!n) {
                literal('x');
                return true;
            }
            m_pos = n->end;
            literal(static_cast<UChar32>(n->value));
            return true;
        }
        default:
            break;
    }
    const std::int32_t d = u_digit(c, 10);
    // A single digit from 1 to 9 names a group, so "\12" is group 1 followed by a literal "2".
    if (d > 0) {
        ++m_pos;
        return group(static_cast<std::uint64_t>(d), first, m_pos);
    }
    if (d == 0) {  // an octal escape of up to four digits, the "0" included
        // The "0" itself passes as an octal digit, so n is always set. "\0101" reads four digits:
        // 0101 octal is 65, which is "A".
        const auto n = digits(m_pos, std::min(size(), m_pos + 4), 8);
        m_pos = n->end;
        literal(static_cast<UChar32>(n->value));
        return true;
    }
    // Any other escaped code point stands for itself, so "\$" gives "$".
    ++m_pos;
    literal(c);
    return true;
}

format_result format_reader::read() {
    if (!decode()) {
        // An ill-formed text gets a fault that spans all its bytes, with no code-point place
        // because decoding failed.
        return {std::nullopt, {"替换格式不是有效的 UTF-8", {0, m_text.size(), 0, 0}}};
    }
    while (m_pos < size()) {
        bool ok = true;
        switch (at(m_pos)) {
            case '\\':
                ok = escape();
                break;
            case '$':
                ok = dollar();
                break;
            default:
                literal(at(m_pos++));
                break;
        }
        // Every step that returns false has recorded its fault through fail(), so m_fault is set
        // whenever ok is false.
        if (!ok || m_fault) return {std::nullopt, std::move(*m_fault)};
    }
    return {std::move(m_format), {}};
}

}  // namespace

// Each call builds a fresh reader, so no state carries over from one format to the next.
format_result parse_format(std::string_view text, const format_groups& groups) {
    return format_reader(text, groups).read();
}

}  // namespace kestrune::replace
