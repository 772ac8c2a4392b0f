// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/layers/dfa/dfa_program.h>
#include <search/layers/dfa/group_filler.h>
#include <search/pattern.h>
#include <syntax/parse.h>

#include <random>
#include <string>

namespace kestrune::search {
namespace {

struct takes_case {
    const char* pattern;
    bool taken;
    bool case_sensitive = true;
};

// The automata take only what they read exactly; everything else stays with Boost.
class DfaTakes : public testing::TestWithParam<takes_case> {};

TEST_P(DfaTakes, OnlyPatternsItReadsExactly) {
    const takes_case& c = GetParam();
    const compile_result p = pattern::compile(c.pattern, c.case_sensitive);
    ASSERT_TRUE(p) << c.pattern;
    const result_set results =
        p.compiled->search_all("ab 12 中文", true, {}, layer_choice::only(matcher_layer::dfa));
    EXPECT_EQ(results.layer(), c.taken ? matcher_layer::dfa : matcher_layer::plain) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DfaTakes,
    testing::Values(takes_case{"(\\d{4})-(\\d{2})-(\\d{2})", true},
                    takes_case{"[\\w.+-]+@[\\w-]+\\.[\\w.]+", true},
                    takes_case{"\\b\\w+\\b\\s+\\b\\w+\\b", true}, takes_case{"^\\w+$", true},
                    takes_case{"(?s)a.+?b|[[:alpha:]]\\p{Lo}", true}, takes_case{"(?i)ab\\w", true},
                    takes_case{"ab\\p{Lu}", true, false},
                    // Back-references with case to one group outside them, read as the group.
                    takes_case{"(a)\\1", true}, takes_case{"(?<n>\\w)x\\k<n>", true},
                    // Sets ignoring case, back-references ignoring case, inside their group or
                    // to a name two groups share, lookaround, atomic and possessive parts,
                    // anchors of the single-line option, patterns that may match nothing,
                    // endless counts of what may match nothing.
                    takes_case{"(?i)[ab]", false}, takes_case{"[a-z]", false, false},
                    takes_case{"(a)\\1", false, false}, takes_case{"(a)(?i)\\1", false},
                    takes_case{"(a\\1?)b", false}, takes_case{"(?<n>a)(?<n>b)?\\k<n>", false},
                    takes_case{"(\\d)\\1*", false}, takes_case{"(?=a)\\w", false},
                    takes_case{"(?<=a)b", false}, takes_case{"(?>a+)b", false},
                    takes_case{"a++b", false}, takes_case{"(?-m)^a", false},
                    takes_case{"a$(?-m)", true}, takes_case{"\\Ga", false},
                    takes_case{"a\\Z", false}, takes_case{"a*", false}, takes_case{"\\b", false},
                    takes_case{"(a?)+b", false}, takes_case{"[[=a=]]", false},
                    takes_case{"\\X", false}, takes_case{"\\R", false}, takes_case{"a\\Kb", false},
                    // Where Boost backtracks until its guard gives up, the outcome stays its own.
                    takes_case{"(a+)+\\d", false}, takes_case{"(?:\\w+\\s?)+$", false},
                    takes_case{"(?:a+b){2}", true},
                    // Boost drops a quantified "(?i)" at match time but keeps the literals it
                    // folded: "(?i)?E" finds only "e" there.
                    takes_case{"(?i)?Ee??", false}));

struct groups_case {
    const char* pattern;
    std::string text;
    bool case_sensitive = true;
};

// The groups automaton fills in every match's groups itself, as Boost does. (Where it cannot
// tell, the layer hands the match to Boost, and the find-all table would not see the fault.)
class DfaGroups : public testing::TestWithParam<groups_case> {};

TEST_P(DfaGroups, FilledAsBoostFillsThemWithoutHandingOn) {
    const groups_case& c = GetParam();
    const compile_result p = pattern::compile(c.pattern, c.case_sensitive);
    ASSERT_TRUE(p) << c.pattern;
    const result_set plain =
        p.compiled->search_all(c.text, true, {}, layer_choice::only(matcher_layer::plain));
    ASSERT_GT(plain.size(), 0u);
    const syntax::parse_result parsed =
        syntax::parse(c.pattern, {.case_sensitive = c.case_sensitive, .multi_line = true});
    ASSERT_TRUE(parsed);
    const std::optional<detail::dfa_program> program = detail::dfa_program::build(*parsed.tree);
    ASSERT_TRUE(program && !program->groups().code.empty()) << c.pattern;
    detail::group_filler filler(*program, true);
    const char* const first = c.text.data();
    const char* const last = first + c.text.size();
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(std::string(c.pattern) + ", match " + std::to_string(i));
        const auto records = plain.match(i);
        const char* const start = first + records[0].offset;
        ASSERT_EQ(filler.fill(first, start, last, last), start + records[0].length);
        for (std::size_t g = 1; g < records.size(); ++g) {
            const match_record& r = records[g];
            const char* const from = filler.slot(2 * g);
            const char* const to = filler.slot(2 * g + 1);
            if (!r.matched()) {
                EXPECT_EQ(from, nullptr) << "group " << g;
                continue;
            }
            ASSERT_NE(from, nullptr) << "group " << g;
            EXPECT_EQ(from - first, r.offset) << "group " << g;
            EXPECT_EQ(to - from, r.length) << "group " << g;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DfaGroups,
    testing::Values(groups_case{"(?i)(fox|dog|cat)\\s+\\w+", "The FOX  jumps; a dOg\u3000ran cat"},
                    groups_case{"(\\d{4})-(\\d{2})-(\\d{2})",
                                "on 2026-12-17, 1999-01-0 2000-02-29"},
                    groups_case{"(\\d+)|([a-z]+)(!)?", "12 ab! cd"},
                    groups_case{"(?:(a)x|ay)z", "ayz axz"}, groups_case{"((a)|b)+c", "abc bac"},
                    groups_case{"(ab|a)(b*)\\d|(a|ab)(b*)!", "ab1 ab!"},
                    groups_case{"(a+?)(a*)b", "aaab"}, groups_case{"(a+b|a)(\\w)", "aaac"},
                    groups_case{"\\b(\\w)(\\w*)\\b$", "ab\ncd", true},
                    groups_case{"(\\w)(s)(k+)", "\u212a\u017fkK\u212a x", false}));

// Where Boost may set or keep a group differently on a pass that matches nothing, the groups
// are left to it.
TEST(DfaGroups, GroupsInCountsOfWhatMayMatchNothingLeftToBoost) {
    for (const char* text : {"(a*)?b", "(?:(a)|c?){1}b"}) {
        const syntax::parse_result parsed = syntax::parse(text);
        ASSERT_TRUE(parsed);
        const std::optional<detail::dfa_program> program = detail::dfa_program::build(*parsed.tree);
        ASSERT_TRUE(program) << text;
        EXPECT_TRUE(program->groups().code.empty()) << text;
    }
}

TEST(Dfa, GivesUpToBoostWhenItsCacheThrashes) {
    // Looking for it everywhere, the automaton tells apart the last 17 characters: 2^17 states,
    // far more than its cache holds.
    const compile_result p = pattern::compile("a(?:a|b){16}c");
    ASSERT_TRUE(p);
    std::mt19937 random(7);
    std::string text;
    for (int i = 0; i < 300000; ++i) text += random() % 2 ? 'a' : 'b';
    text += "a" + std::string(16, 'b') + "c";
    const result_set plain =
        p.compiled->search_all(text, true, {}, layer_choice::only(matcher_layer::plain));
    const result_set dfa =
        p.compiled->search_all(text, true, {}, layer_choice::only(matcher_layer::dfa));
    ASSERT_EQ(dfa.layer(), matcher_layer::dfa);
    ASSERT_EQ(dfa.size(), plain.size());
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(dfa.whole(0).offset, plain.whole(0).offset);
    EXPECT_EQ(dfa.whole(0).length, plain.whole(0).length);
}

// Where the automata of a back-reference pattern find a place to try at almost every character,
// the groups automaton tries every place without them, or, where the pattern has none (a group
// in a count of what may match nothing), Boost goes on alone. The matches on both sides of
// where that starts are the plain path's.
TEST(Dfa, PlacesAtEveryCharacterAreTriedWithoutTheAutomata) {
    std::string text = "aab";
    for (int i = 0; i < 300; ++i) text += i % 50 ? "ab\u4e2d" : "\u6587\u6587b";
    text += "zz!";
    for (const char* source : {"(.)\\1", "(?:(.)?){1}\\1."}) {
        const compile_result p = pattern::compile(source);
        ASSERT_TRUE(p);
        const result_set plain =
            p.compiled->search_all(text, true, {}, layer_choice::only(matcher_layer::plain));
        const result_set dfa =
            p.compiled->search_all(text, true, {}, layer_choice::only(matcher_layer::dfa));
        ASSERT_EQ(dfa.layer(), matcher_layer::dfa) << source;
        ASSERT_EQ(plain.size(), 8u) << source;
        ASSERT_EQ(dfa.size(), plain.size()) << source;
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_TRUE(std::ranges::equal(dfa.match(i), plain.match(i))) << source << ' ' << i;
    }
}

// With back-references the automata find places where a match may start, and where the groups
// automaton has too many ways to try there, Boost tries the place. Those attempts for one match
// share what the plain path's one search may use: the layer gives up where the plain path does,
// with its message, rather than try every place afresh. Here every place fails after many ways.
TEST(Dfa, AttemptsAtPlacesABackReferenceMayMatchShareThePlainPathsBudget) {
    const compile_result p = pattern::compile("(a|aa)(?:a|aa)*c\\1\\1b");
    ASSERT_TRUE(p);
    const std::string text = std::string(18, 'a') + "caaab";
    search_control control;
    control.limits.max_states_per_match = 100'000;
    const result_set plain =
        p.compiled->search_all(text, true, control, layer_choice::only(matcher_layer::plain));
    const result_set dfa =
        p.compiled->search_all(text, true, control, layer_choice::only(matcher_layer::dfa));
    ASSERT_EQ(dfa.layer(), matcher_layer::dfa);
    ASSERT_EQ(plain.stop_code(), boost::regex_constants::error_complexity);
    EXPECT_EQ(dfa.stop_code(), plain.stop_code());
    EXPECT_EQ(dfa.stop_reason(), plain.stop_reason());
    EXPECT_EQ(dfa.size(), 0u);
}

}  // namespace
}  // namespace kestrune::search
