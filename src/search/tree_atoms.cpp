// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree_atoms.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "code_point_set.h"

namespace kestrune::search::detail {

namespace sx = syntax;

namespace {

// Decides, node by node, whether a parsed pattern is written in forms the faster layers handle.
// Each test slices the node's own spelling out of the pattern text with written and inspects it.
// simple_atom and simple_set_item choose by node kind and, for sets and ranges, check each child
// node in turn. Anything not recognised answers false. folds_from_beyond_ascii builds its
// 128-entry table from case_folded_from once, on its first call.
bool is_hex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A code point by number: "\xhh" or "\x{h…}" with up to six digits.
bool numbered(std::string_view s) {
    // Sizes 5 to 10 allow one to six hex digits between the braces: "\x{}" fails on size,
    // "\x{10FFFF}" (10 bytes) passes.
    if (s.size() == 4 && s.starts_with("\\x")) return is_hex(s[2]) && is_hex(s[3]);
    if (s.size() < 5 || s.size() > 10 || !s.starts_with("\\x{") || !s.ends_with('}')) return false;
    return std::all_of(s.begin() + 3, s.end() - 1, is_hex);
}

bool simple_property(std::string_view s) {
    // Three bytes is a one-letter name such as "\pL"; otherwise the braces hold at least one name
    // character, since size above 4 rules out "\p{}".
    if (s.size() == 3) return std::isalpha(static_cast<unsigned char>(s[2])) != 0;
    return s.size() > 4 && s[2] == '{' && s.back() == '}' &&
           std::all_of(s.begin() + 3, s.end() - 1, is_name_char);
}

// An item of a bracketed set: a character, an escape for one, a class, a property, [:name:].
bool simple_set_item(const sx::tree& t, const sx::node& n) {
    const std::string_view s = written(t, n);
    switch (n.kind) {
        case sx::node_kind::literal:
            if (s.starts_with("\\")) return plainly_written(s) || numbered(s);
            // An unescaped "[" inside a set is refused.
            return s != "[";
        case sx::node_kind::set_range:
            // A range is simple only when both of its end nodes are.
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](std::uint32_t end) { return simple_set_item(t, t.at(end)); });
        case sx::node_kind::char_class:
            return simple_class(s);
        case sx::node_kind::property:
            return simple_property(s);
        case sx::node_kind::posix_class:
            // Negated POSIX classes are refused.
            return !n.negated && std::all_of(n.name.begin(), n.name.end(), is_name_char);
        default:
            return false;  // collating elements, equivalence classes
    }
}

}  // namespace

bool folds_from_beyond_ascii(char c) {
    static const std::array<bool, 128> table = [] {
        // Starts all false; an ASCII entry turns true when any source folding to it is at or above
        // 0x80.
        std::array<bool, 128> t{};
        for (const auto& [folded, from] : case_folded_from())
            if (folded < 0x80 && std::any_of(from.begin(), from.end(),
                                             [](char32_t source) { return source >= 0x80; }))
                t[folded] = true;
        return t;
    }();
    const auto u = static_cast<unsigned char>(c);
    // Bytes at or above 0x80 answer false, so the table is indexed only below 128.
    return u < 0x80 && table[u];
}

std::string_view written(const sx::tree& t, const sx::node& n) {
    // The byte range becomes an offset and a length, so byte_end must not lie before byte_begin.
    return std::string_view(t.text).substr(n.where.byte_begin,
                                           n.where.byte_end - n.where.byte_begin);
}

bool plainly_written(std::string_view s) {
    if (s.size() == 2 && s[0] == '\\')
        return std::string_view(".\\+*?()[]{}|^$/-#ntr").find(s[1]) != std::string_view::npos;
    return !s.empty() && s[0] != '\\' &&
           std::string_view(".[](){}*+?|^$").find(s[0]) == std::string_view::npos;
}

bool simple_class(std::string_view s) {
    return s.size() == 2 && s[0] == '\\' &&
           std::string_view("dDwWsS").find(s[1]) != std::string_view::npos;
}

bool simple_atom(const sx::tree& t, const sx::node& n) {
    const std::string_view s = written(t, n);
    switch (n.kind) {
        case sx::node_kind::any_char:
            return s == ".";
        case sx::node_kind::char_class:
            return simple_class(s);
        case sx::node_kind::property:
            return simple_property(s);
        case sx::node_kind::literal:
            return plainly_written(s) || numbered(s);
        case sx::node_kind::set: {
            // A leading "]" is a member in some dialects: left to Boost.
            const std::size_t first = s.starts_with("[^") ? 2 : 1;
            // "[]" and "[^]" fail on size, and "[]a]" fails because its first member is "]".
            if (s.size() <= first || s[first] == ']') return false;
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](std::uint32_t item) { return simple_set_item(t, t.at(item)); });
        }
        default:
            return false;
    }
}

}  // namespace kestrune::search::detail
