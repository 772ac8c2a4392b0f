// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shape.h"

#include <syntax/parse.h>

#include <algorithm>

#include "pattern_reader.h"

namespace kestrune::search::detail {

namespace {

namespace sx = syntax;

// The pattern text a node was read from.
std::string_view written(const sx::tree& t, const sx::node& n) {
    return std::string_view(t.text).substr(n.where.byte_begin,
                                           n.where.byte_end - n.where.byte_begin);
}

bool is_hex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A literal written as itself, or as "\" before punctuation or n, t, r: the writings whose
// meaning the layer was built on.
bool plainly_written(std::string_view s) {
    if (s.size() == 2 && s[0] == '\\')
        return std::string_view(".\\+*?()[]{}|^$/-#ntr").find(s[1]) != std::string_view::npos;
    return !s.empty() && s[0] != '\\' &&
           std::string_view(".[](){}*+?|^$").find(s[0]) == std::string_view::npos;
}

// A code point by number: "\xhh" or "\x{h…}" with up to six digits.
bool numbered(std::string_view s) {
    if (s.size() == 4 && s.starts_with("\\x")) return is_hex(s[2]) && is_hex(s[3]);
    if (s.size() < 5 || s.size() > 10 || !s.starts_with("\\x{") || !s.ends_with('}')) return false;
    return std::all_of(s.begin() + 3, s.end() - 1, is_hex);
}

bool simple_class(std::string_view s) {
    return s.size() == 2 && s[0] == '\\' &&
           std::string_view("dDwWsS").find(s[1]) != std::string_view::npos;
}

bool simple_property(std::string_view s) {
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
            return s != "[";
        case sx::node_kind::set_range:
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](std::uint32_t end) { return simple_set_item(t, t.at(end)); });
        case sx::node_kind::char_class:
            return simple_class(s);
        case sx::node_kind::property:
            return simple_property(s);
        case sx::node_kind::posix_class:
            return !n.negated && std::all_of(n.name.begin(), n.name.end(), is_name_char);
        default:
            return false;  // collating elements, equivalence classes
    }
}

// One code point of a set, as the layer matches it.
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
            if (s.size() <= first || s[first] == ']') return false;
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](std::uint32_t item) { return simple_set_item(t, t.at(item)); });
        }
        default:
            return false;
    }
}

}  // namespace

std::optional<shape> recognise_shape(const syntax::tree& t, bool case_sensitive) {
    const sx::node& body = t.at(t.root().children.front());
    if (body.kind != sx::node_kind::sequence) return std::nullopt;
    // White space and comments under x, and comments, are left to Boost.
    for (const sx::node& n : t.nodes)
        if ((n.flags & sx::extended) || n.kind == sx::node_kind::comment) return std::nullopt;
    shape found;
    found.ignore_case = !case_sensitive;
    std::size_t first = 0;
    const auto& items = body.children;
    if (!items.empty() && t.at(items[0]).kind == sx::node_kind::option_setting &&
        written(t, t.at(items[0])) == "(?i)") {
        found.ignore_case = true;
        first = 1;
    }
    if (first == items.size()) return std::nullopt;

    // A literal of one or more characters.
    const bool literal = std::all_of(items.begin() + first, items.end(), [&](std::uint32_t i) {
        const sx::node& n = t.at(i);
        return n.kind == sx::node_kind::literal && plainly_written(written(t, n));
    });
    if (literal) {
        bool fits = true;
        for (auto i = items.begin() + first; i != items.end(); ++i) {
            const std::string_view s = written(t, t.at(*i));
            const char32_t c = t.at(*i).value;
            if (s.size() == 2 && c < 0x80)
                found.bytes += static_cast<char>(c);
            else
                found.bytes += s;
            if (found.ignore_case &&
                (c >= 0x80 || folds_from_beyond_ascii(static_cast<char>(
                                  c | (is_ascii_letter(static_cast<char>(c)) ? 0x20 : 0)))))
                fits = false;
        }
        if (fits) {
            found.what = shape::kind::literal;
            return found;
        }
        found.bytes.clear();
    }

    // One code point of a set, alone or as the longest run.
    if (items.size() - first != 1) return std::nullopt;
    const sx::node* atom = &t.at(items[first]);
    found.what = shape::kind::one_char;
    if (atom->kind == sx::node_kind::quantifier) {
        if (atom->min != 1 || atom->max != sx::unbounded || atom->lazy || atom->possessive)
            return std::nullopt;
        found.what = shape::kind::char_run;
        atom = &t.at(atom->children.front());
    }
    if (!simple_atom(t, *atom)) return std::nullopt;
    return found;
}

std::optional<shape> recognise_shape(std::string_view pattern, bool case_sensitive) {
    const syntax::parse_result parsed = syntax::parse(pattern, {.case_sensitive = case_sensitive});
    if (!parsed) return std::nullopt;
    return recognise_shape(*parsed.tree, case_sensitive);
}

}  // namespace kestrune::search::detail
