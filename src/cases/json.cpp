// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "json.h"

#include <syntax/utf8.h>
#include <text/text_positions.h>

#include <algorithm>
#include <cstdint>

namespace kestrune::cases::json {

namespace {

// Used by read_value, which fails once depth passes 64. The top value is at depth 0 and each
// enclosing array or object adds one, so a value nested inside 65 of them is refused.
constexpr unsigned max_depth = 64;

// Thrown by fail and caught only in read. It carries the byte position where reading stopped,
// which read turns into a line number.
struct fault {
    std::string message;
    std::size_t at;
};

// A recursive descent over the bytes with a single cursor m_pos. Any fault throws out of every
// level at once, so a partly read value is simply dropped.
class reader {
public:
    explicit reader(std::string_view bytes) : m_text(bytes) {}

    // After the value, only white space may remain. For "1 2", reading stops after the 1, and the
    // 2 raises the fault at its own position.
    value whole() {
        value v = read_value(0);
        skip_space();
        if (m_pos != m_text.size()) fail("JSON 值之后还有多余的内容");
        return v;
    }

private:
    // Records m_pos as it is at the call, so a caller that wants the fault to point elsewhere
    // moves m_pos first.
    [[noreturn]] void fail(std::string message) const { throw fault{std::move(message), m_pos}; }

    void skip_space() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    // Moves the cursor only when the whole word is there. At the end of the text, substr gives an
    // empty view, so any non-empty word returns false.
    bool take(std::string_view word) {
        if (m_text.substr(m_pos).starts_with(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    // Chooses by the first character after white space. The literal words are tried with take, so
    // "tru" falls through to the generic message. A number must start with '-' or a digit, so "+1"
    // and ".5" are refused.
    value read_value(unsigned depth) {
        if (depth > max_depth) fail("JSON 嵌套太深");
        skip_space();
        if (m_pos == m_text.size()) fail("文件在一个值之前就结束了");
        const char c = m_text[m_pos];
        if (c == '{') return read_object(depth);
        if (c == '[') return read_array(depth);
        if (c == '"') return {read_string()};
        if (take("true")) return {true};
        if (take("false")) return {false};
        if (take("null")) return {nullptr};
        if (c == '-' || (c >= '0' && c <= '9')) return {read_number()};
        fail("这里应当是一个 JSON 值");
    }

    // Entered with m_pos on the '{'. Duplicate keys are all kept, in file order. After a comma a
    // quoted name is required, so a trailing comma as in {"a":1,} fails.
    value read_object(unsigned depth) {
        ++m_pos;
        object members;
        skip_space();
        if (take("}")) return {std::move(members)};
        for (;;) {
            skip_space();
            if (m_pos == m_text.size() || m_text[m_pos] != '"') fail("这里应当是带引号的成员名");
            std::string key = read_string();
            skip_space();
            if (!take(":")) fail("成员名之后应当是冒号");
            members.push_back(member{std::move(key), read_value(depth + 1)});
            skip_space();
            if (take("}")) return {std::move(members)};
            if (!take(",")) fail("成员之间应当是逗号，对象应以 } 结束");
        }
    }

    // Entered with m_pos on the '['. After a comma read_value runs, so a trailing comma fails at
    // the ']' as not being a value.
    value read_array(unsigned depth) {
        ++m_pos;
        array items;
        skip_space();
        if (take("]")) return {std::move(items)};
        for (;;) {
            items.push_back(read_value(depth + 1));
            skip_space();
            if (take("]")) return {std::move(items)};
            if (!take(",")) fail("元素之间应当是逗号，数组应以 ] 结束");
        }
    }

    // Checks the JSON number grammar without converting: an optional minus, then a lone 0 or a run
    // of digits, an optional fraction and an optional signed exponent. For "01" only the 0 is
    // taken, and the 1 then fails in the caller; "1." fails inside digits.
    value::number read_number() {
        const std::size_t from = m_pos;
        auto digits = [&] {
            const std::size_t start = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos;
            if (m_pos == start) fail("数字不完整");
        };
        take("-");
        if (!take("0")) digits();
        if (take(".")) digits();
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (!take("+")) take("-");
            digits();
        }
        return {std::string(m_text.substr(from, m_pos - from))};
    }

    // Builds the unit most significant digit first, so "00e9" gives 0xE9, or 233. The length check
    // comes first, so the loop never reads past the end.
    unsigned hex4() {
        if (m_text.size() - m_pos < 4) fail("\\u 之后应当是四位十六进制数");
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            unit <<= 4;
            if (c >= '0' && c <= '9') {
                unit |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                unit |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                unit |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail("\\u 之后应当是四位十六进制数");
            }
        }
        return unit;
    }

    // Entered with m_pos on the opening quote. Plain bytes are copied a run at a time. Bytes from
    // 0x80 up pass unchecked because read has already validated the UTF-8; a byte below 0x20 stops
    // the run and is refused.
    std::string read_string() {
        ++m_pos;
        std::string out;
        for (;;) {
            const std::size_t run = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != '"' && m_text[m_pos] != '\\' &&
                   static_cast<unsigned char>(m_text[m_pos]) >= 0x20)
                ++m_pos;
            out.append(m_text.substr(run, m_pos - run));
            if (m_pos == m_text.size()) fail("字符串没有结束的引号");
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return out;
            }
            if (c != '\\') fail("字符串里有未转义的控制字符");
            ++m_pos;
            if (m_pos == m_text.size()) fail("字符串没有结束的引号");
            const char e = m_text[m_pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t c32 = hex4();
                    if (c32 >= 0xDC00 && c32 <= 0xDFFF) fail("\\u 转义是单独的低代理项");
                    if (c32 >= 0xD800 && c32 <= 0xDBFF) {
                        if (!take("\\u")) fail("\\u 转义是单独的高代理项");
                        const char32_t low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail("\\u 转义是单独的高代理项");
                        c32 = 0x10000 + ((c32 - 0xD800) << 10) + (low - 0xDC00);
                    }
                    kestrune::syntax::append_utf8(out, c32);
                    break;
                }
                default:
                    // Steps back so the fault points at the escape letter. For a backslash just
                    // before a line break, the line counted is then the backslash's own.
                    --m_pos;
                    fail("未知的转义序列");
            }
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

// A linear scan of the object in file order, so with duplicate keys the first one wins.
const value* value::member(std::string_view key) const {
    const object* members = std::get_if<object>(&data);
    if (!members) return nullptr;
    for (const auto& [name, v] : *members)
        if (name == key) return &v;
    return nullptr;
}

// Any character other than a digit gives -1, so do a minus, a fraction and an exponent. Nine
// digits at most keep the value at or below 999,999,999, which stol can hold in any long.
long value::small_integer() const {
    const number* n = std::get_if<number>(&data);
    if (!n || n->digits.empty() || n->digits.size() > 9) return -1;
    if (!std::all_of(n->digits.begin(), n->digits.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stol(n->digits);
}

read_result read(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!text::is_valid_utf8(bytes)) return {{}, "文件不是有效的 UTF-8 文本", 0};
    try {
        reader in(bytes);
        return {in.whole(), {}, 0};
    } catch (const fault& f) {
        const std::size_t at = std::min(f.at, bytes.size());
        const auto line =
            static_cast<std::size_t>(
                std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
            1;
        return {{}, f.message, line};
    }
}

std::string quote(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace kestrune::cases::json
