// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <explain/where_it_stops.h>
#include <gtest/gtest.h>
#include <syntax/parse.h>

#include <string>
#include <string_view>

namespace kestrune::explain {
namespace {

std::string_view part_of(std::string_view pattern, const syntax::span& where) {
    return pattern.substr(where.byte_begin, where.byte_end - where.byte_begin);
}

struct stop_row {
    std::string_view pattern;
    std::string_view text;
    std::string_view matched;  ///< the leading part that still matches
    std::string_view failing;  ///< the next part; "-" when the whole pattern matches
    long offset;               ///< its first match; -1 for none
    std::size_t length;
};

const stop_row stop_rows[] = {
    {"abc", "xxabx", "ab", "c", 2, 2},
    {"\\d{4}-\\d{2}-\\d{2}", "on 2024-13x", "\\d{4}-\\d{2}", "-", 3, 7},
    {"x+y", "xxxz", "x+", "y", 0, 3},
    // Option settings stay with the part they lead.
    {"(?i)hello world", "HELLO there", "(?i)hello ", "w", 0, 6},
    // A group is one part: it matches whole or not at all.
    {"a(bc|bd)e", "abx abcx", "a(bc|bd)", "e", 4, 3},
    // One part only: nothing of it matches.
    {"a|b", "xyz", "", "a|b", -1, 0},
    {"q", "xyz", "", "q", -1, 0},
    // Characters, not bytes, are cut; offsets count bytes of the text.
    {"中文字", "是中文", "中文", "字", 3, 6},
    // The whole pattern matches: nothing stops it.
    {"ab", "cab", "ab", "-", 1, 2},
};

TEST(WhereItStops, TableOfPatterns) {
    for (const stop_row& row : stop_rows) {
        const auto parsed = syntax::parse(row.pattern);
        ASSERT_TRUE(parsed) << row.pattern;
        const stop_point found = where_it_stops(*parsed.tree, row.text, {});
        EXPECT_EQ(part_of(row.pattern, found.matched), row.matched) << row.pattern;
        EXPECT_EQ(found.failing ? part_of(row.pattern, *found.failing) : "-", row.failing)
            << row.pattern;
        EXPECT_EQ(found.match_offset ? static_cast<long>(*found.match_offset) : -1, row.offset)
            << row.pattern;
        EXPECT_EQ(found.match_length, row.length) << row.pattern;
        EXPECT_TRUE(found.stop_reason.empty()) << row.pattern;
    }
}

TEST(WhereItStops, StopRequestEndsIt) {
    const auto parsed = syntax::parse("(a+)+$b");
    ASSERT_TRUE(parsed);
    std::stop_source stop;
    stop.request_stop();
    search::search_control control;
    control.stop = stop.get_token();
    const stop_point found =
        where_it_stops(*parsed.tree, std::string(20000, 'a') + "c", {}, control);
    EXPECT_TRUE(found.cancelled);
}

}  // namespace
}  // namespace kestrune::explain
