// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The literals every match must hold, asked of the tree, and held to Boost's own matches.
#include <gtest/gtest.h>
#include <syntax/literals.h>
#include <syntax/parse.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <boost/regex/icu.hpp>

namespace kestrune::syntax {
namespace {

// The choices as "a|b ; c" with "(folded)" after a folded choice.
std::string shown(const std::vector<literal_choice>& choices) {
    // For example, two choices {bc, b-c} and {d} show as "bc|b-c ; d".
    std::string out;
    for (const literal_choice& c : choices) {
        if (!out.empty()) out += " ; ";
        for (std::size_t i = 0; i < c.texts.size(); ++i) out += (i ? "|" : "") + c.texts[i];
        if (c.case_folded) out += " (folded)";
    }
    return out;
}

// Folds each code point with simple case folding, which maps one code point to one code point, so
// the byte length can change (for example 'ß' stays as it is); the result is compared with the
// texts of choices marked case_folded.
std::string folded(std::string_view text) {
    std::string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        char buffer[U8_MAX_LENGTH];
        std::int32_t n = 0;
        // U8_MAX_LENGTH bytes always hold one encoded code point, so the unchecked append cannot
        // overflow the buffer.
        U8_APPEND_UNSAFE(buffer, n, u_foldCase(c, U_FOLD_CASE_DEFAULT));
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

struct literal_row {
    const char* pattern;
    bool case_sensitive;
    const char* required;
};

class RequiredLiterals : public ::testing::TestWithParam<literal_row> {};

TEST_P(RequiredLiterals, EveryMatchHoldsOneOfEachChoice) {
    const literal_row& row = GetParam();
    const parse_result parsed = parse(row.pattern, {.case_sensitive = row.case_sensitive});
    ASSERT_TRUE(parsed) << parsed.error->message;
    // Each choice lists alternative texts; every match must contain at least one text from each
    // choice.
    const std::vector<literal_choice> choices = required_literals(*parsed.tree);
    EXPECT_EQ(shown(choices), row.required);

    // Boost's matches over a text with near misses hold what the query says they must.
    const std::string text =
        "abc xyz ERROR error Error ab-cd abcd a1f a22f KESTRUNE kestrune 中文正则 中正 "
        "straße STRASSE strasse colour color x-y-z x-y-y-z aa ab\ncd";
    auto flags = boost::regex_constants::perl;
    const boost::u32regex regex = boost::make_u32regex(
        std::string(row.pattern),
        row.case_sensitive ? flags
                           : static_cast<decltype(flags)>(flags | boost::regex_constants::icase));
    std::size_t matches = 0;
    for (boost::u32regex_iterator<std::string::const_iterator>
             it = boost::make_u32regex_iterator(text, regex),
             end;
         it != end; ++it) {
        const std::string match = it->str();
        ++matches;
        for (const literal_choice& choice : choices) {
            // A folded choice is searched in the folded match, so "ERROR" counts as holding
            // "error".
            const std::string haystack = choice.case_folded ? folded(match) : match;
            EXPECT_TRUE(std::any_of(
                choice.texts.begin(), choice.texts.end(),
                [&](const std::string& t) { return haystack.find(t) != std::string::npos; }))
                << "match \"" << match << "\" lacks " << shown({choice});
        }
    }
    // Without at least one match the check above would pass without testing anything.
    EXPECT_GT(matches, 0u) << "the text should hold matches of " << row.pattern;
}

// The rows show the query at work: "x+-y" needs x at least once, while "x*-y" can match with no x,
// leaving only "-y"; an alternation with "\\w+" leaves no required text; "colou?r" splits around
// the optional u.
INSTANTIATE_TEST_SUITE_P(
    Table, RequiredLiterals,
    ::testing::Values(
        literal_row{"abc", true, "abc"}, literal_row{"a(bc|b-c)d", true, "a ; bc|b-c ; d"},
        literal_row{"ab(?#note)c", true, "abc"}, literal_row{"x+-y", true, "x ; -y"},
        literal_row{"x*-y", true, "-y"}, literal_row{"a\\d+f", true, "a ; f"},
        literal_row{"colou?r", true, "colo ; r"}, literal_row{"(?i)error", true, "error (folded)"},
        literal_row{"Error", false, "error (folded)"},
        literal_row{"stra(?i:SSE)", true, "stra ; sse (folded)"},
        literal_row{"(?i)straße", true, "straße (folded)"},
        literal_row{"中文|中正", true, "中文|中正"}, literal_row{"kestrune|\\w+", true, ""},
        literal_row{"(?=abc)a", true, "a"}, literal_row{"ab\\Kcd", true, ""},
        literal_row{"(a)\\1", true, "a"}, literal_row{"ab$", true, "ab"},
        literal_row{"x(?:-y){2}-z", true, "x ; -y ; -z"}));

}  // namespace
}  // namespace kestrune::syntax
