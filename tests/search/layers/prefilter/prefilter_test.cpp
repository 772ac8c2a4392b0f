// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Which patterns the prefilter layer takes, with the literal it looks for and how it restarts:
// only patterns whose every part the analyser understands, and a literal every match holds.
#include <gtest/gtest.h>
#include <search/layers/prefilter/prefilter.h>
#include <search/pattern.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::search {
namespace {

using detail::prefilter_plan;
using restart = prefilter_plan::restart;

struct prefilter_case {
    const char* name;
    const char* pattern;
    std::optional<prefilter_plan> plan;
    bool case_sensitive = true;
    bool takes_texts = false;  ///< texts from the syntax tree let the prefilter take it
};

class PrefilterPlan : public testing::TestWithParam<prefilter_case> {};

TEST_P(PrefilterPlan, TakesOnlyWhatItFullyUnderstands) {
    const prefilter_case& c = GetParam();
    const compile_result p = pattern::compile(c.pattern, c.case_sensitive);
    ASSERT_TRUE(p) << p.message;
    EXPECT_EQ(detail::plan_prefilter(c.pattern, c.case_sensitive), c.plan);
    const result_set results = p.compiled->search_all("some text 中文 😀", true, {},
                                                      layer_choice::only(matcher_layer::prefilter));
    // The texts the syntax tree finds at the start of an item may take what the pattern's own
    // reading refuses.
    EXPECT_EQ(results.layer(),
              c.plan || c.takes_texts ? matcher_layer::prefilter : matcher_layer::plain);
}

constexpr std::optional<prefilter_plan> fixed(char literal, std::size_t distance) {
    return prefilter_plan{literal, restart::fixed_distance, distance};
}
constexpr std::optional<prefilter_plan> in_line(char literal) {
    return prefilter_plan{literal, restart::line_start, 0};
}
constexpr std::optional<prefilter_plan> refused = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, PrefilterPlan,
    testing::Values(prefilter_case{"Date", "(\\d{4})-(\\d{2})-(\\d{2})", fixed('-', 4)},
                    prefilter_case{"Email", "[\\w.+-]+@[\\w-]+\\.[\\w.]+", in_line('@')},
                    prefilter_case{"RarerLiteralAfterCommonOne", "x\\d{2}\\.(?:ab)-",
                                   fixed('-', 6)},
                    prefilter_case{"FirstRepetitionOfGroup", "\\w(-\\d){2,3}", fixed('-', 1)},
                    prefilter_case{"ChineseBefore", "中\\w-", fixed('-', 2)},
                    prefilter_case{"DotBeforeAtFixedDistance", "a.{3}@", fixed('@', 4)},
                    prefilter_case{"LetterWhenCaseMatters", "x\\d", fixed('x', 0)},
                    prefilter_case{"VariableBefore", "\\d{2,3}-", in_line('-')},
                    prefilter_case{"OptionalGroupBefore", "(\\d+)?-(x)?\\d", in_line('-')},
                    prefilter_case{"PunctuationIgnoringCase", "(?i)[a-z]+-k", in_line('-')},
                    prefilter_case{"PunctuationByCaseFlag", "k+-", in_line('-'), false},
                    prefilter_case{"QuotedLiteral", "\\Q-\\E\\d", fixed('-', 0)},
                    // Refused: no literal every match holds, or none safe ignoring case.
                    prefilter_case{"LiteralInOptionalGroup", "(-)?\\d+", refused},
                    prefilter_case{"LiteralUnderStar", "\\d(-\\d)*", refused},
                    prefilter_case{"LetterIgnoringCase", "(?i)k\\d", refused},
                    prefilter_case{"OnlySets", "\\d+\\w", refused},
                    // Refused: a match may span lines, and no literal stands at a fixed distance.
                    prefilter_case{"SpaceBefore", "\\s*-\\d", refused},
                    prefilter_case{"NegatedSetBefore", "[^x]+@", refused},
                    prefilter_case{"BreakInSetBefore", "[\\n\\w]+@", refused},
                    prefilter_case{"DotBefore", ".+@", refused},
                    // Refused: anything the analyser does not model.
                    prefilter_case{"Alternation", "a-|b-", refused, true, true},
                    prefilter_case{"StartAnchor", "^\\d-", refused},
                    prefilter_case{"EndAnchor", "\\d-$", refused},
                    prefilter_case{"WordBoundary", "\\b\\d-", refused},
                    prefilter_case{"LookAhead", "\\d-(?=x)", refused},
                    prefilter_case{"LookBehind", "(?<=x)\\d-", refused},
                    prefilter_case{"BackReference", "(\\d)-\\1", refused},
                    prefilter_case{"Lazy", "\\d+?-", refused},
                    prefilter_case{"Possessive", "\\d++-", refused},
                    prefilter_case{"LazyCount", "\\d{2}?-", refused},
                    prefilter_case{"NamedGroup", "(?<y>\\d)-", refused},
                    prefilter_case{"FlagInside", "\\d(?i)-", refused},
                    prefilter_case{"ExtendedSyntax", "(?x)\\d - \\d", refused},
                    prefilter_case{"LineBreakSequence", "\\R-", refused},
                    prefilter_case{"Grapheme", "\\X-", refused},
                    prefilter_case{"HorizontalSpace", "\\h-", refused},
                    prefilter_case{"CollatingElement", "[[.a.]]-", refused},
                    prefilter_case{"BraceNotACount", "\\d{,2}-", refused, true, true}),
    [](const testing::TestParamInfo<prefilter_case>& info) { return info.param.name; });

TEST(PrefilterLayer, StepLimitLeavesTheSearchToBoost) {
    const compile_result p = pattern::compile("(\\d{4})-(\\d{2})");
    ASSERT_TRUE(p);
    const result_set results = p.compiled->search_all("2026-12 中", true, {{}, nullptr, {10'000}});
    EXPECT_EQ(results.layer(), matcher_layer::plain);
    EXPECT_EQ(results.size(), 1u);
}

TEST(PrefilterLayer, MalformedTextGetsBoostsOwnOutcome) {
    const compile_result p = pattern::compile("\\d-\\d");
    ASSERT_TRUE(p);
    const result_set results = p.compiled->search_all("1-2 \xff 3-4");
    EXPECT_EQ(results.layer(), matcher_layer::plain);
    EXPECT_TRUE(results.cut_short());
    EXPECT_EQ(results.size(), 1u);
}

// A text where each '-' starts an attempt that runs to the end: `-[^x]*x` tries every '-'.
std::string dashes_without_x(std::size_t bytes, std::string_view extra = {}) {
    std::string text;
    while (text.size() < bytes) text += "ab- \n";
    text += extra;
    return text;
}

search_control with_states(std::size_t states) {
    search_control control;
    control.limits.max_states_per_match = states;
    return control;
}

// The attempts for one match share what the plain path's one search may use, so the layer gives
// up no later than the plain path, with the same message, over bytes and over UTF-8.
TEST(PrefilterLayer, AttemptsShareThePlainPathsStateBudget) {
    const compile_result p = pattern::compile("-[^x]*x\\d");
    ASSERT_TRUE(p);
    for (const std::string_view tail : {"x", "中x"}) {
        const std::string text = dashes_without_x(40'000, tail);
        const search_control control = with_states(1'000'000);
        const result_set plain =
            p.compiled->search_all(text, true, control, layer_choice::only(matcher_layer::plain));
        const result_set layered = p.compiled->search_all(
            text, true, control, layer_choice::only(matcher_layer::prefilter));
        ASSERT_EQ(layered.layer(), matcher_layer::prefilter);
        ASSERT_TRUE(plain.cut_short());
        EXPECT_EQ(plain.stop_code(), boost::regex_constants::error_complexity);
        EXPECT_EQ(layered.stop_reason(), plain.stop_reason()) << tail;
        EXPECT_EQ(layered.stop_code(), plain.stop_code());
        EXPECT_EQ(layered.size(), plain.size());
    }
}

// A search for the first match spends the same shared budget: where the whole search gives up
// before its first match, so does it, rather than answer that nothing matches.
TEST(PrefilterLayer, FirstMatchSharesTheBudgetToo) {
    const compile_result p = pattern::compile("-[^x]*x\\d");
    ASSERT_TRUE(p);
    const std::string text = dashes_without_x(40'000, "x");
    search_control control = with_states(1'000'000);
    const auto prefilter = layer_choice::only(matcher_layer::prefilter);
    const result_set all = p.compiled->search_all(text, true, control, prefilter);
    control.max_matches = 1;
    const result_set first = p.compiled->search_all(text, true, control, prefilter);
    ASSERT_EQ(all.layer(), matcher_layer::prefilter);
    ASSERT_TRUE(all.cut_short());
    EXPECT_EQ(first.layer(), matcher_layer::prefilter);
    EXPECT_EQ(first.stop_reason(), all.stop_reason());
    EXPECT_EQ(first.size(), 0u);
}

// Where a literal every match holds does not follow a candidate, no attempt is made there: the
// search answers where the plain path gives up, with the plain path's matches before that place.
TEST(PrefilterLayer, NoAttemptWhereARequiredLiteralNeverFollows) {
    const compile_result p = pattern::compile("-[^x]*x");
    ASSERT_TRUE(p);
    for (const std::string_view head : {"", "-ax ", "中-x "}) {
        const std::string text = std::string(head) + dashes_without_x(200'000);
        const search_control control = with_states(1'000'000);
        const result_set plain =
            p.compiled->search_all(text, true, control, layer_choice::only(matcher_layer::plain));
        const result_set layered = p.compiled->search_all(
            text, true, control, layer_choice::only(matcher_layer::prefilter));
        ASSERT_EQ(layered.layer(), matcher_layer::prefilter);
        EXPECT_TRUE(plain.cut_short()) << "the plain path no longer gives up here";
        EXPECT_FALSE(layered.cut_short()) << layered.stop_reason();
        ASSERT_EQ(layered.size(), head.empty() ? 0u : 1u);
        ASSERT_EQ(plain.size(), layered.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(plain.whole(i).offset, layered.whole(i).offset);
    }
}

// A pattern no faster layer takes still answers at once when a literal every match holds never
// occurs, where the plain path alone gives up.
TEST(PrefilterLayer, NoSearchWhereARequiredLiteralNeverOccurs) {
    const compile_result p = pattern::compile("(\\w+)+\\n@");
    ASSERT_TRUE(p);
    const std::string text(30000, 'a');
    const search_control control = with_states(1'000'000);
    const result_set plain =
        p.compiled->search_all(text, true, control, layer_choice::only(matcher_layer::plain));
    const result_set layered = p.compiled->search_all(text, true, control);
    EXPECT_TRUE(plain.cut_short()) << "the plain path no longer gives up here";
    EXPECT_FALSE(layered.cut_short()) << layered.stop_reason();
    EXPECT_EQ(layered.size(), 0u);
    EXPECT_EQ(layered.records_per_match(), 2u);
    EXPECT_EQ(p.compiled->search_all(text + "\n@", true, control).size(), 1u);
}

}  // namespace
}  // namespace kestrune::search
