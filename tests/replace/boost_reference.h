// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain reference for replacing: Boost searches all with its own iterator, formats each
// match with its own formatter (format_perl, the ICU traits) and the pieces are appended.

#include <boost/regex/icu.hpp>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::replace::testing {

/// `text` with the matches of `pattern` replaced by `format` as Boost does it, or nothing when
/// Boost throws (a pattern that does not compile, a matcher limit, a format it cannot write).
inline std::optional<std::string> boost_replace(std::string_view pattern, std::string_view text,
                                                std::string_view format, bool first_only = false,
                                                bool multi_line = true,
                                                bool case_sensitive = true) {
    try {
        boost::regex_constants::syntax_option_type syntax = boost::regex_constants::perl;
        if (!case_sensitive) syntax |= boost::regex_constants::icase;
        const boost::u32regex regex =
            boost::make_u32regex(pattern.data(), pattern.data() + pattern.size(), syntax);
        std::vector<UChar32> points(
            boost::u8_to_u32_iterator<const char*>(format.data(), format.data(),
                                                   format.data() + format.size()),
            boost::u8_to_u32_iterator<const char*>(format.data() + format.size(), format.data(),
                                                   format.data() + format.size()));
        const auto flags = multi_line ? boost::match_default : boost::match_single_line;
        std::string out;
        const char* copied = text.data();
        using points_of = boost::u8_to_u32_iterator<const char*>;
        using iterator = boost::regex_iterator<points_of, UChar32, boost::icu_regex_traits>;
        const char* const first = text.data();
        const char* const last = first + text.size();
        iterator it(points_of(first, first, last), points_of(last, first, last), regex, flags);
        for (iterator end; it != end; ++it) {
            const char* start = (*it)[0].first.base();
            out.append(copied, start);
            boost::utf8_output_iterator<std::back_insert_iterator<std::string>> sink(
                std::back_inserter(out));
            it->format(sink, points, boost::format_perl, regex);
            copied = (*it)[0].second.base();
            if (first_only) break;
        }
        out.append(copied, text.data() + text.size());
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace kestrune::replace::testing
