// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Which patterns Boost over bytes takes on an all-ASCII text: only those on its whitelist.
#include <gtest/gtest.h>
#include <search/pattern.h>

namespace kestrune::search {
namespace {

// A table row: a pattern, and whether the byte layer should take it when the text is all ASCII.
struct ascii_case {
    const char* name;
    const char* pattern;
    bool taken;
};

class AsciiBytesLayer : public testing::TestWithParam<ascii_case> {};

// Each row searches twice, with only the byte layer allowed. On an all-ASCII text the layer used
// must follow the row's flag. On a text holding "中" it must fall back to plain, whatever the
// pattern.
TEST_P(AsciiBytesLayer, TakesOnlyWhitelistedPatternsOnAsciiText) {
    const ascii_case& c = GetParam();
    const compile_result p = pattern::compile(c.pattern);
    ASSERT_TRUE(p) << p.message;
    // When the only allowed layer declines, the search still runs, and layer() reports plain.
    const layer_choice bytes_only = layer_choice::only(matcher_layer::ascii_bytes);
    // The text has a line break and digits, and multi-line mode is on.
    const result_set ascii = p.compiled->search_all("some text\n1 2", true, {}, bytes_only);
    EXPECT_EQ(ascii.layer(), c.taken ? matcher_layer::ascii_bytes : matcher_layer::plain);
    // A single non-ASCII character is enough to rule the byte layer out.
    const result_set mixed = p.compiled->search_all("some text 中", true, {}, bytes_only);
    EXPECT_EQ(mixed.layer(), matcher_layer::plain);
}

// Test names come from each row's name.
INSTANTIATE_TEST_SUITE_P(
    Table, AsciiBytesLayer,
    testing::Values(
        ascii_case{"Date", "(\\d{4})-(\\d{2})-(\\d{2})", true},
        ascii_case{"Email", "[\\w.+-]+@[\\w-]+\\.[\\w.]+", true},
        ascii_case{"WordsIgnoringCase", "(?i)\\bthe\\b|err(?=or)", true},
        ascii_case{"LinesWithFlags", "(?m-s)^.*$", true},
        ascii_case{"AgreedPosixClasses", "[[:alpha:][:digit:]][[:alnum:][:xdigit:]]", true},
        ascii_case{"LookBehindAndBackReference", "(?<=a)(b)\\1", true},
        // Members that differ on ASCII between ICU and the "C" locale.
        ascii_case{"Space", "\\s+", false}, ascii_case{"NotSpace", "\\S+", false},
        ascii_case{"HorizontalSpace", "\\h", false}, ascii_case{"PosixSpace", "[[:space:]]", false},
        ascii_case{"PosixPunct", "[[:punct:]]", false},
        ascii_case{"PosixPrint", "[[:print:]]", false},
        ascii_case{"PosixBlank", "[[:blank:]]", false},
        ascii_case{"PosixUpper", "[[:upper:]]", false},
        // Not ASCII, or not on the whitelist.
        ascii_case{"ChineseInPattern", "中|a", false},
        ascii_case{"CodePointEscape", "\\x41", false}, ascii_case{"Property", "\\p{L}", false},
        ascii_case{"ExtendedSyntax", "(?x)a b", false}, ascii_case{"Quoted", "\\Qa\\E", false},
        ascii_case{"CollatingElement", "[[.a.]]", false}, ascii_case{"WordStart", "\\<a", false}),
    [](const testing::TestParamInfo<ascii_case>& info) { return info.param.name; });

// "(\d+)-" is taken on ASCII text, like the Date row. Here a limit of 10,000 steps per attempt is
// set, and the search runs on plain instead. It still finds both "1-" and "22-".
TEST(AsciiBytesLayer, StepLimitLeavesTheSearchToBoostOverUtf8) {
    const compile_result p = pattern::compile("(\\d+)-");
    ASSERT_TRUE(p);
    const result_set results = p.compiled->search_all("1- 22-", true, {{}, nullptr, {10'000}});
    EXPECT_EQ(results.layer(), matcher_layer::plain);
    EXPECT_EQ(results.size(), 2u);
}

}  // namespace
}  // namespace kestrune::search
