// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/code_point_set.h>
#include <search/tree_atoms.h>
#include <unicode/uchar.h>

#include <boost/regex/icu.hpp>
#include <string_view>
#include <vector>

namespace kestrune::search::detail {
namespace {

using class_mask = boost::icu_regex_traits::char_class_type;

// Every class name the matcher's traits know, as Boost and ICU spell them, and a few of the
// other spellings the traits accept.
constexpr std::string_view class_names[] = {"alnum",
                                            "alpha",
                                            "blank",
                                            "cntrl",
                                            "d",
                                            "digit",
                                            "graph",
                                            "h",
                                            "l",
                                            "lower",
                                            "print",
                                            "punct",
                                            "s",
                                            "space",
                                            "u",
                                            "unicode",
                                            "upper",
                                            "v",
                                            "w",
                                            "word",
                                            "xdigit",
                                            "any",
                                            "ascii",
                                            "assigned",
                                            "c*",
                                            "cc",
                                            "cf",
                                            "closepunctuation",
                                            "cn",
                                            "co",
                                            "connectorpunctuation",
                                            "control",
                                            "cs",
                                            "currencysymbol",
                                            "dashpunctuation",
                                            "decimaldigitnumber",
                                            "enclosingmark",
                                            "finalpunctuation",
                                            "format",
                                            "initialpunctuation",
                                            "l*",
                                            "letter",
                                            "letternumber",
                                            "lineseparator",
                                            "ll",
                                            "lm",
                                            "lo",
                                            "lowercaseletter",
                                            "lt",
                                            "lu",
                                            "m*",
                                            "mark",
                                            "mathsymbol",
                                            "mc",
                                            "me",
                                            "mn",
                                            "modifierletter",
                                            "modifiersymbol",
                                            "n*",
                                            "nd",
                                            "nl",
                                            "no",
                                            "nonspacingmark",
                                            "notassigned",
                                            "number",
                                            "openpunctuation",
                                            "other",
                                            "otherletter",
                                            "othernumber",
                                            "otherpunctuation",
                                            "othersymbol",
                                            "p*",
                                            "paragraphseparator",
                                            "pc",
                                            "pd",
                                            "pe",
                                            "pf",
                                            "pi",
                                            "po",
                                            "privateuse",
                                            "ps",
                                            "punctuation",
                                            "s*",
                                            "sc",
                                            "separator",
                                            "sk",
                                            "sm",
                                            "so",
                                            "spaceseparator",
                                            "spacingcombiningmark",
                                            "surrogate",
                                            "symbol",
                                            "titlecase",
                                            "titlecaseletter",
                                            "uppercaseletter",
                                            "z*",
                                            "zl",
                                            "zp",
                                            "zs",
                                            "L",
                                            "Lu",
                                            "Nd",
                                            "Zs",
                                            "Letter",
                                            "Decimal_Digit_Number",
                                            "Space Separator",
                                            "XDigit"};

// Widens each byte of `name` to one UChar32, so only ASCII spellings such as those in the table
// reach Boost as written; a result of zero is how Boost reports a name it does not know.
class_mask lookup(const boost::icu_regex_traits& traits, std::string_view name) {
    const std::vector<UChar32> points(name.begin(), name.end());
    return traits.lookup_classname(points.data(), points.data() + points.size());
}

// The first code point where `set` and `in_set` differ, or -1 when they agree everywhere.
template <class In>
long first_difference(const code_point_set& set, In in_set) {
    // One pass over all code points with a single range cursor that only moves forward, which
    // relies on `ranges()` being sorted and non-overlapping with inclusive ends; an unsorted set
    // would skip ranges and report a false difference.
    auto range = set.ranges().begin();
    // Checks every code point from zero through `last_code_point`, surrogates and unassigned ones
    // included, so a set that is right only on common characters still fails here.
    for (char32_t c = 0; c <= last_code_point; ++c) {
        while (range != set.ranges().end() && range->second < c) ++range;
        // After the loop above, the cursor rests on the first range whose end is at or past `c`,
        // so membership only needs its start. For example, with ranges {0x41–0x5A, 0x61–0x7A}, at
        // 0x5B the first range is passed over and 0x61 > 0x5B gives false.
        const bool held = range != set.ranges().end() && range->first <= c;
        // Stops at the first mismatch, so a wrong class fails with one code point rather than
        // thousands of lines.
        if (held != in_set(static_cast<UChar32>(c))) return static_cast<long>(c);
    }
    return -1;
}

// Each class name must give a set holding exactly the code points Boost's `isctype` accepts for
// that name's mask, one name at a time.
TEST(CodePointSet, MatcherClassesHoldExactlyWhatTheTraitsTake) {
    const boost::icu_regex_traits traits;
    for (const std::string_view name : class_names) {
        const class_mask mask = lookup(traits, name);
        // A zero mask would mean Boost does not recognise the spelling, and the comparison below
        // would then test the set against a mask that names no class, so the test stops here.
        ASSERT_NE(mask, 0u) << name;
        const code_point_set* set = matcher_class(name);
        ASSERT_NE(set, nullptr) << name;
        EXPECT_EQ(first_difference(*set, [&](UChar32 c) { return traits.isctype(c, mask); }), -1)
            << name;
    }
    // An unknown name gives no set at all, rather than an empty one that would silently match
    // nothing.
    EXPECT_EQ(matcher_class("nosuchclass"), nullptr);
}

// Under the case option, a code point belongs to a class when its default case fold does, after
// widening any class that takes in all of lower or all of upper to the alphabetic class. For
// example, for "upper", 'A' folds to 'a', which is not upper but is alphabetic, so 'A' and 'a'
// both belong.
TEST(CodePointSet, ClassesIgnoringCaseHoldWhatFoldsIntoTheWidenedClass) {
    const boost::icu_regex_traits traits;
    const class_mask lower = lookup(traits, "lower");
    const class_mask upper = lookup(traits, "upper");
    for (const std::string_view name : class_names) {
        class_mask mask = lookup(traits, name);
        // The test is "every bit of lower (or upper) is in the mask", so a class that only
        // overlaps one of them partly is compared without widening.
        if ((mask & lower) == lower || (mask & upper) == upper) mask |= lookup(traits, "alpha");
        const code_point_set* set = matcher_class_ignoring_case(name);
        ASSERT_NE(set, nullptr) << name;
        EXPECT_EQ(first_difference(*set,
                                   [&](UChar32 c) {
                                       // The fold is taken before the class check, so the set is
                                       // compared on what the character folds to, not on the
                                       // character itself.
                                       return traits.isctype(u_foldCase(c, U_FOLD_CASE_DEFAULT),
                                                             mask);
                                   }),
                  -1)
            << name;
    }
    EXPECT_EQ(matcher_class_ignoring_case("nosuchclass"), nullptr);
}

TEST(CodePointSet, FoldsFromBeyondAsciiAsEveryCodePointFolds) {
    // One flag per ASCII character: true when some code point at or above 0x80 folds to it.
    bool expected[128] = {};
    // Scans every code point beyond ASCII once and marks only fold results below 0x80, so a
    // character that folds only from other ASCII characters (such as 'A' to 'a') stays false.
    for (UChar32 c = 0x80; c <= static_cast<UChar32>(last_code_point); ++c)
        if (const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT); f < 0x80) expected[f] = true;
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(folds_from_beyond_ascii(static_cast<char>(c)), expected[c]) << c;
    EXPECT_TRUE(folds_from_beyond_ascii('k'));  // the Kelvin sign
    EXPECT_TRUE(folds_from_beyond_ascii('s'));  // the long s
}

}  // namespace
}  // namespace kestrune::search::detail
