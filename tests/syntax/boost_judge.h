// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the parser to the matcher: what Boost compiles the parser reads, with Boost's group count
// and group numbers; what Boost rejects the parser rejects, naming a place inside the pattern.
#pragma once

#include <syntax/parse.h>

#include <boost/regex/icu.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::syntax::testing {

/// Empty when the parser and Boost agree on `pattern` (valid UTF-8 without NUL), else what
/// differs.
inline std::string disagreement(std::string_view pattern, bool case_sensitive = true) {
    using decoder = boost::u8_to_u32_iterator<const char*, UChar32>;
    const char* first = pattern.data();
    const char* last = first + pattern.size();
    const parse_result parsed = parse(pattern, {.case_sensitive = case_sensitive});
    std::vector<UChar32> points;
    try {
        points.assign(decoder(first, first, last), decoder(last, first, last));
    } catch (const std::exception&) {
        // Not UTF-8: the program stops before the matcher; the parser must say so too.
        return !parsed && parsed.error->kind == error_kind::invalid_utf8 ? "" : "not UTF-8";
    }
    const std::size_t length = points.size();
    points.push_back(0);  // the matcher may look one past the end
    boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
    if (!case_sensitive) flags |= boost::regex_constants::icase;

    std::string boost_error;
    try {
        // Through const pointers, as the program compiles: the matcher then reads the pattern in
        // place and may look at the guard after it.
        const UChar32* begin = points.data();
        const boost::u32regex regex = boost::make_u32regex(begin, begin + length, flags);
        if (!parsed) return "Boost compiles it, the parser says: " + parsed.error->message;
        const tree& t = *parsed.tree;
        if (t.group_count != regex.mark_count())
            return "groups: parser " + std::to_string(t.group_count) + ", Boost " +
                   std::to_string(regex.mark_count());
        for (const named_group& named : t.names) {
            std::vector<UChar32> name;
            decoder it(named.name.data(), named.name.data(), named.name.data() + named.name.size());
            const decoder end(named.name.data() + named.name.size(), named.name.data(),
                              named.name.data() + named.name.size());
            for (; it != end; ++it) name.push_back(static_cast<UChar32>(*it));
            name.push_back(0);
            const int id =
                regex.get_named_subs()->get_id(name.data(), name.data() + name.size() - 1);
            if (id != named.number)
                return "group " + named.name + ": parser " + std::to_string(named.number) +
                       ", Boost " + std::to_string(id);
        }
        return {};
    } catch (const boost::regex_error& e) {
        boost_error = e.what();
    } catch (const std::exception& e) {
        boost_error = e.what();
    }
    if (parsed) return "Boost rejects it (" + boost_error + "), the parser accepts it";
    const syntax_error& error = *parsed.error;
    if (error.where.char_end > length || (length > 0 && error.where.char_begin >= length) ||
        error.message.empty())
        return "the error's place lies outside the pattern";
    return {};
}

}  // namespace kestrune::syntax::testing
