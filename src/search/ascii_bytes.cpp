// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ascii_bytes.h"

#include <cstdint>
#include <cstring>
#include <locale>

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

// A whitelist over the pattern text: each construct is known to mean the same over ASCII.
bool proven_equal_on_ascii(std::string_view p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (static_cast<unsigned char>(c) < 0x20 && !one_of(c, "\t\n\r")) return false;
        if (c == '\\') {
            if (++i == p.size()) return false;
            const char e = p[i];
            if (!one_of(e, "dDwWbBntr123456789.\\+*?()[]{}|^$/-#")) return false;
        } else if (c == '[') {
            if (i + 1 < p.size() && one_of(p[i + 1], ".=")) return false;
            if (i + 1 < p.size() && p[i + 1] == ':') {
                const std::size_t end = p.find(":]", i + 2);
                if (end == std::string_view::npos || !is_agreed_class(p.substr(i + 2, end - i - 2)))
                    return false;
                i = end + 1;
            }
        } else if (c == '(' && i + 1 < p.size() && p[i + 1] == '?') {
            // Groups that only group or look around, and the flags i, m and s.
            const std::string_view rest = p.substr(i + 2);
            if (rest.starts_with(":") || rest.starts_with("=") || rest.starts_with("!") ||
                rest.starts_with("<=") || rest.starts_with("<!")) {
                continue;
            }
            std::size_t j = i + 2;
            while (j < p.size() && one_of(p[j], "ims-")) ++j;
            if (j == i + 2 || j == p.size() || !one_of(p[j], ":)")) return false;
            i = j;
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
