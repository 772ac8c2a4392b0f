// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ascii_bytes.h"

#include <cstdint>
#include <cstring>
#include <locale>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::search::detail {
namespace {

bool one_of(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// The set class names whose ASCII members ICU and the "C" locale agree on.
bool is_agreed_class(std::string_view name) {
    return name == "alpha" || name == "digit" || name == "alnum" || name == "xdigit";
}

// The place of the "]" closing the set that opens at `open`, when every member of the set is on
// the whitelist; npos otherwise.
std::size_t end_of_set(std::string_view p, std::size_t open) {
    std::size_t j = open + 1;
    if (j < p.size() && p[j] == '^') ++j;
    if (j < p.size() && p[j] == ']') return std::string_view::npos;  // read either way
    for (; j < p.size(); ++j) {
        const char d = p[j];
        if (static_cast<unsigned char>(d) >= 0x80) return std::string_view::npos;
        if (static_cast<unsigned char>(d) < 0x20 && !one_of(d, "\t\n\r"))
            return std::string_view::npos;
        if (d == ']') return j;
        if (d == '\\') {
            if (++j == p.size() || !one_of(p[j], "dDwWntr.\\+*?()[]{}|^$/-#"))
                return std::string_view::npos;
        } else if (d == '[' && j + 1 < p.size() && one_of(p[j + 1], ".=")) {
            return std::string_view::npos;
        } else if (d == '[' && j + 1 < p.size() && p[j + 1] == ':') {
            const std::size_t end = p.find(":]", j + 2);
            if (end == std::string_view::npos || !is_agreed_class(p.substr(j + 2, end - j - 2)))
                return std::string_view::npos;
            j = end + 1;
        }
    }
    return std::string_view::npos;
}

// A whitelist over the pattern text: each construct is known to mean the same over ASCII. A
// quantifier with nothing before it to repeat (at the start, after "(", "|", a flag group, an
// anchor or a look-around) is refused: Boost over bytes and over code points were seen to read
// "(?i)++" differently.
bool proven_equal_on_ascii(std::string_view p) {
    bool repeatable = false;  // whether a quantifier here has something to repeat
    std::vector<bool> looking_around;  // per open group: whether it looks around
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (static_cast<unsigned char>(c) < 0x20 && !one_of(c, "\t\n\r")) return false;
        if (one_of(c, "*+?{")) {
            if (!repeatable) return false;
            continue;  // "a++" and "a+?" repeat the repetition, which is fine
        }
        repeatable = true;
        if (c == '\\') {
            if (++i == p.size()) return false;
            const char e = p[i];
            if (!one_of(e, "dDwWbBntr123456789.\\+*?()[]{}|^$/-#")) return false;
            if (one_of(e, "bB")) repeatable = false;
        } else if (c == '[') {
            i = end_of_set(p, i);
            if (i == std::string_view::npos) return false;
        } else if (c == '|' || c == '^' || c == '$') {
            repeatable = false;
        } else if (c == ')') {
            if (looking_around.empty()) return false;
            repeatable = !looking_around.back();
            looking_around.pop_back();
        } else if (c == '(') {
            repeatable = false;
            if (i + 1 == p.size() || p[i + 1] != '?') {
                looking_around.push_back(false);
                continue;
            }
            // Groups that only group or look around, and the flags i, m and s.
            const std::string_view rest = p.substr(i + 2);
            if (rest.starts_with(":")) {
                looking_around.push_back(false);
                i += 2;
            } else if (rest.starts_with("=") || rest.starts_with("!")) {
                looking_around.push_back(true);
                i += 2;
            } else if (rest.starts_with("<=") || rest.starts_with("<!")) {
                looking_around.push_back(true);
                i += 3;
            } else {
                std::size_t j = i + 2;
                while (j < p.size() && one_of(p[j], "ims-")) ++j;
                if (j == i + 2 || j == p.size() || !one_of(p[j], ":)")) return false;
                if (p[j] == ':') looking_around.push_back(false);
                i = j;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<ascii_regex> compile_for_ascii(std::string_view pattern, bool case_sensitive) {
    if (pattern.empty() || !proven_equal_on_ascii(pattern)) return std::nullopt;
    boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
    if (!case_sensitive) flags |= boost::regex_constants::icase;
    try {
        ascii_regex regex;
        regex.imbue(std::locale::classic());
        regex.assign(pattern.data(), pattern.data() + pattern.size(), flags);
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
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
            _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(any) != 0) return false;
    }
#endif
    for (; at < end; ++at)
        if (static_cast<unsigned char>(*at) >= 0x80) return false;
    return true;
}

}  // namespace kestrune::search::detail
