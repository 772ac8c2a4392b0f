// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ascii_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <locale>
#include <vector>

#include "tree_atoms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::search::detail {
namespace {

namespace sx = syntax;

bool one_of(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// A code point the pattern may hold as itself: ASCII, and no control character but tab and the
// line breaks.
bool plain_ascii(char32_t c) {
    return c < 0x80 && (c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
}

// The set class names whose ASCII members ICU and the "C" locale agree on.
bool is_agreed_class(std::string_view name) {
    return name == "alpha" || name == "digit" || name == "alnum" || name == "xdigit";
}

// A literal written as itself (a "{" that starts no count is left out) or with one of the
// escapes both readings share.
bool agreed_literal(const sx::tree& t, const sx::node& n) {
    const std::string_view s = written(t, n);
    if (!plain_ascii(n.value)) return false;
    if (s.size() == 1) return s != "{";
    return s.size() == 2 && s[0] == '\\' && one_of(s[1], ".\\+*?()[]{}|^$/-#ntr");
}

bool agreed_word_class(const sx::tree& t, const sx::node& n) {
    const std::string_view s = written(t, n);
    return s.size() == 2 && s[0] == '\\' && one_of(s[1], "dDwW");
}

// An item of a set that means the same over ASCII.
bool agreed_set_item(const sx::tree& t, const sx::node& n) {
    switch (n.kind) {
        case sx::node_kind::literal:
            return agreed_literal(t, n) && written(t, n) != "[";
        case sx::node_kind::set_range:
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](std::uint32_t end) { return agreed_literal(t, t.at(end)); });
        case sx::node_kind::char_class:
            return agreed_word_class(t, n);
        case sx::node_kind::posix_class:
            return !n.negated && is_agreed_class(n.name);
        default:
            return false;
    }
}

// What a quantifier may repeat here: something that reads characters. Boost over bytes and over
// code points were seen to read "(?i)++" differently, so a quantifier after nothing to repeat
// (an anchor, a look-around, a flag group) is refused rather than left to either reading.
bool repeatable(const sx::node& n) {
    switch (n.kind) {
        case sx::node_kind::literal:
        case sx::node_kind::any_char:
        case sx::node_kind::char_class:
        case sx::node_kind::set:
        case sx::node_kind::capture:
        case sx::node_kind::non_capture:
        case sx::node_kind::option_group:
        case sx::node_kind::backreference:
            return true;
        default:
            return false;
    }
}

// A whitelist over the tree: each construct is known to mean the same over ASCII.
bool proven_equal_on_ascii(const sx::tree& t, const sx::node& n) {
    const auto all_children = [&] {
        return std::all_of(n.children.begin(), n.children.end(), [&](std::uint32_t child) {
            return proven_equal_on_ascii(t, t.at(child));
        });
    };
    const std::string_view s = written(t, n);
    switch (n.kind) {
        case sx::node_kind::pattern:
        case sx::node_kind::sequence:
        case sx::node_kind::alternation:
        case sx::node_kind::non_capture:
        case sx::node_kind::lookahead:
        case sx::node_kind::lookbehind:
            return all_children();
        case sx::node_kind::capture:
            return n.name.empty() && all_children();
        case sx::node_kind::option_group:
        case sx::node_kind::option_setting:
            // The flags i, m and s.
            return !n.name.empty() && std::all_of(n.name.begin(), n.name.end(), [](char c) {
                return one_of(c, "ims-");
            }) && all_children();
        case sx::node_kind::quantifier:
            return repeatable(t.at(n.children.front())) && all_children();
        case sx::node_kind::literal:
            return agreed_literal(t, n);
        case sx::node_kind::char_class:
            return agreed_word_class(t, n);
        case sx::node_kind::set: {
            // A leading "]" is read either way.
            const std::size_t first = s.starts_with("[^") ? 2 : 1;
            if (s.size() <= first || s[first] == ']') return false;
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](std::uint32_t item) { return agreed_set_item(t, t.at(item)); });
        }
        case sx::node_kind::any_char:
            return s == ".";
        case sx::node_kind::line_start:
        case sx::node_kind::line_end:
        case sx::node_kind::word_boundary:
        case sx::node_kind::not_word_boundary:
            return true;
        case sx::node_kind::backreference:
            // "\1" to "\9" and on, by number.
            return s.size() >= 2 && s[0] == '\\' && s[1] >= '1' && s[1] <= '9';
        default:
            return false;
    }
}

}  // namespace

std::optional<ascii_regex> compile_for_ascii(const syntax::tree& t) {
    if (t.text.empty() || !proven_equal_on_ascii(t, t.root())) return std::nullopt;
    boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
    if (!t.root_options.case_sensitive) flags |= boost::regex_constants::icase;
    try {
        ascii_regex regex;
        regex.imbue(std::locale::classic());
        regex.assign(t.text.data(), t.text.data() + t.text.size(), flags);
        return regex;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool is_ascii(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
#if defined(__SSE2__)
    for (; end - at >= 64; at += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(at);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(any) != 0) return false;
    }
#endif
    for (; at < end; ++at)
        if (static_cast<unsigned char>(*at) >= 0x80) return false;
    return true;
}

}  // namespace kestrune::search::detail
