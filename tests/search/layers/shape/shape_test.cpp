// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Which patterns the shape layer takes: only those whose every part it understands.
#include <gtest/gtest.h>
#include <search/pattern.h>

#include <future>
#include <string>

namespace kestrune::search {
namespace {

// One row of the table: the pattern, whether the shape layer is expected to keep it (`taken`), and
// the case flag passed to `pattern::compile`, where false has the effect the
// "AsciiLiteralByCaseFlag" and "LongSInLiteral" rows rely on.
struct shape_case {
    const char* name;
    const char* pattern;
    bool taken;
    bool case_sensitive = true;
};

class ShapeLayer : public testing::TestWithParam<shape_case> {};

// The search is limited to the shape layer, so a refused pattern shows up as
// `matcher_layer::plain` in the result, not as an error; the text mixes ASCII, Chinese and a
// four-byte emoji so that a taken pattern meets multi-byte UTF-8.
TEST_P(ShapeLayer, TakesOnlyWhatItFullyUnderstands) {
    const shape_case& c = GetParam();
    const compile_result p = pattern::compile(c.pattern, c.case_sensitive);
    ASSERT_TRUE(p) << p.message;
    const result_set results = p.compiled->search_all("some text 中文 😀", true, {},
                                                      layer_choice::only(matcher_layer::shape));
    EXPECT_EQ(results.layer(), c.taken ? matcher_layer::shape : matcher_layer::plain);
}

// Each row's name is also its test name via the lambda at the end, so names must stay unique and
// usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, ShapeLayer,
    testing::Values(
        shape_case{"Literal", "the", true}, shape_case{"ChineseLiteral", "中文", true},
        shape_case{"EscapedLiteral", "a\\.b\\+\\n", true},
        shape_case{"AsciiLiteralIgnoringCase", "(?i)error", true},
        shape_case{"AsciiLiteralByCaseFlag", "error", true, false}, shape_case{"Dot", ".", true},
        shape_case{"WordRun", "\\w+", true}, shape_case{"RangeRun", "[\\x{4e00}-\\x{9fa5}]+", true},
        shape_case{"PosixClassRun", "[[:alpha:]_]+", true},
        shape_case{"PropertyRun", "\\p{Lu}+", true},
        shape_case{"AccentIgnoringCaseAlone", "(?i)é", true},
        shape_case{"KelvinLetterAlone", "(?i)k+", true},
        // Refused: letters with foldings beyond ASCII, or non-ASCII letters, ignoring case.
        shape_case{"KelvinLetterInLiteral", "(?i)ok", false},
        shape_case{"LongSInLiteral", "is", false, false},
        shape_case{"AccentInLiteralIgnoringCase", "(?i)café", false},
        // Refused: anything beyond one literal or one set.
        shape_case{"ExtendedSyntax", "(?x)a b", false}, shape_case{"QuotedRun", "\\Qa.b\\E", false},
        shape_case{"Lazy", "a+?", false}, shape_case{"Possessive", "a++", false},
        shape_case{"Star", "a*", false}, shape_case{"Counted", "a{2}", false},
        shape_case{"LiteralThenRun", "ab+", false}, shape_case{"Group", "(a)", false},
        shape_case{"Alternation", "a|b", false}, shape_case{"Anchors", "^a$", false},
        shape_case{"WordBoundary", "\\bthe", false}, shape_case{"WordStart", "\\<the", false},
        shape_case{"LookAhead", "(?=a)a", false}, shape_case{"FlagInside", "a(?i)b", false},
        shape_case{"FlagOff", "(?-i)a", false}, shape_case{"CollatingElement", "[[.a.]]", false},
        shape_case{"EquivalenceClass", "[[=a=]]", false},
        shape_case{"WordStartClass", "[[:<:]]a", false},
        shape_case{"LeadingBracket", "[]a]", false}, shape_case{"LineBreakSequence", "\\R", false},
        shape_case{"Grapheme", "\\X", false}, shape_case{"UnmodelledEscape", "\\e", false}),
    [](const testing::TestParamInfo<shape_case>& info) { return info.param.name; });

TEST(ShapeLayer, StepLimitLeavesTheSearchToBoost) {
    // The limit counts Boost's steps between matches; only Boost can count them.
    const compile_result p = pattern::compile("\\w+");
    ASSERT_TRUE(p);
    // Both "word" matches are still expected, so falling back to Boost under a step limit changes
    // which layer answers, not what is found.
    const result_set results = p.compiled->search_all("word word", true, {{}, nullptr, {10'000}});
    EXPECT_EQ(results.layer(), matcher_layer::plain);
    EXPECT_EQ(results.size(), 2u);
}

TEST(ShapeLayer, MalformedTextGetsBoostsOwnOutcome) {
    // A one-byte literal and a set run both take the fallback on malformed input.
    for (const char* source : {"b", "\\w+"}) {
        const compile_result p = pattern::compile(source);
        ASSERT_TRUE(p);
        // The 0xff byte is not valid UTF-8; the result must be cut short on the plain path even
        // though a match ("b") stands before it.
        const result_set results = p.compiled->search_all("ab b\xff b", true, {},
                                                          layer_choice::only(matcher_layer::shape));
        EXPECT_EQ(results.layer(), matcher_layer::plain) << source;
        EXPECT_TRUE(results.cut_short()) << source;
    }
}

TEST(ShapeLayer, ThreadsSharingAPatternShareItsAnswers) {
    // A set's members are asked of the regex as texts show them and kept in the pattern, which
    // searches on several threads fill at once.
    const compile_result p = pattern::compile("[\\w\\x{4e00}-\\x{9fa5}]+");
    ASSERT_TRUE(p);
    std::string text;
    // Each code point from U+4E00 to U+4E00+2999 is written as three-byte UTF-8 by hand; for
    // example 0x4e00 gives 0xE4 (0xE0|4), 0xB8 (0x80|0x38) and 0x80.
    for (char32_t c = 0x4e00; c < 0x4e00 + 3000; ++c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
        // After every code point divisible by 7, " ab" is appended, so runs are split by spaces
        // and ASCII word bytes mix with the Chinese ones.
        text += c % 7 ? "" : " ab";
    }
    // Both searches share one compiled pattern and run at the same time, so they fill the kept set
    // answers concurrently.
    const auto search = [&] { return p.compiled->search_all(text); };
    auto first = std::async(std::launch::async, search);
    auto second = std::async(std::launch::async, search);
    const result_set a = first.get();
    const result_set b = second.get();
    // The plain-only search serves as the reference for both concurrent results.
    const result_set plain =
        p.compiled->search_all(text, true, {}, layer_choice::only(matcher_layer::plain));
    // Only the first result's layer is checked; both are compared to the reference match by match.
    ASSERT_EQ(a.layer(), matcher_layer::shape);
    ASSERT_EQ(a.size(), plain.size());
    ASSERT_EQ(b.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(a.whole(i), plain.whole(i)) << i;
        EXPECT_EQ(b.whole(i), plain.whole(i)) << i;
    }
}

}  // namespace
}  // namespace kestrune::search
