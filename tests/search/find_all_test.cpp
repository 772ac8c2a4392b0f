// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/pattern.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace kestrune::search {
namespace {

// Every match of a result set as "offset:length" records, groups after commas ("-" for a group
// that took no part), matches separated by semicolons.
std::string spans(const result_set& results) {
    std::string out;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (i) out += ';';
        bool first = true;
        for (const match_record& r : results.match(i)) {
            if (!first) out += ',';
            first = false;
            out += r.matched() ? std::to_string(r.offset) + ':' + std::to_string(r.length) : "-";
        }
    }
    return out;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

enum mode { multi_line, single_line, both };

struct find_all_case {
    const char* name;
    std::string pattern;
    std::string text;
    std::string expected;
    mode modes = both;
    bool case_sensitive = true;
};

// Each row runs on the plain path and again with each faster layer let in; a layer that takes
// the pattern must give the plain path's spans exactly.
class FindAll : public testing::TestWithParam<std::tuple<find_all_case, matcher_layer>> {};

TEST_P(FindAll, GivesEveryMatchAsPerlDoes) {
    const auto& [c, layer] = GetParam();
    const compile_result p = pattern::compile(c.pattern, c.case_sensitive);
    ASSERT_TRUE(p) << c.pattern;
    for (bool ml : {true, false}) {
        if ((c.modes == multi_line && !ml) || (c.modes == single_line && ml)) continue;
        const result_set results =
            p.compiled->search_all(c.text, ml, {}, layer_choice::only(layer));
        if (results.layer() != layer) GTEST_SKIP() << "the layer does not take this pattern";
        EXPECT_EQ(spans(results), c.expected) << (ml ? "multi-line" : "single-line");
        EXPECT_FALSE(results.cut_short()) << results.stop_reason();
    }
}

// A search for the first few matches gives the first matches of the whole search, through the
// same layer.
TEST_P(FindAll, FirstMatchesAreTheWholeSearchsFirst) {
    const auto& [c, layer] = GetParam();
    const compile_result p = pattern::compile(c.pattern, c.case_sensitive);
    ASSERT_TRUE(p) << c.pattern;
    for (bool ml : {true, false}) {
        const result_set all = p.compiled->search_all(c.text, ml, {}, layer_choice::only(layer));
        for (const std::size_t count : {1u, 2u, 3u}) {
            search_control control;
            control.max_matches = count;
            const result_set first =
                p.compiled->search_all(c.text, ml, control, layer_choice::only(layer));
            SCOPED_TRACE(std::to_string(count) + (ml ? " multi-line" : " single-line"));
            EXPECT_EQ(first.layer(), all.layer());
            ASSERT_EQ(first.size(), std::min<std::size_t>(count, all.size()));
            EXPECT_EQ(first.records_per_match(), all.records_per_match());
            for (std::size_t i = 0; i < first.size(); ++i)
                EXPECT_TRUE(std::ranges::equal(first.match(i), all.match(i))) << i;
        }
    }
}

using namespace std::string_literals;

const char* suffix(matcher_layer layer) {
    switch (layer) {
        case matcher_layer::plain:
            return "_Plain";
        case matcher_layer::shape:
            return "_Shape";
        case matcher_layer::ascii_bytes:
            return "_AsciiBytes";
        case matcher_layer::utf32:
            return "_Utf32";
        case matcher_layer::prefilter:
            return "_Prefilter";
        case matcher_layer::dfa:
            return "_Dfa";
    }
    return "";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, FindAll,
    testing::Combine(testing::Values(
        // Empty matches follow Perl's //g: never two empty matches at one place.
        find_all_case{"StarOverOtherLetters", "x*", "abc", "0:0;1:0;2:0;3:0"},
        find_all_case{"StarThenEmptyAfterRun", "a*", "aab", "0:2;2:0;3:0"},
        find_all_case{"DigitsOrNothing", "\\d*", "a1b2", "0:0;1:1;2:0;3:1;4:0"},
        find_all_case{"EndAnchor", "$", "abc", "3:0"},
        find_all_case{"EmptyTextFindsNothing", "x*", "", ""},
        find_all_case{"NoMatch", "z", "abc", ""},
        // Later searches know the text before them: anchors and boundaries stay honest.
        find_all_case{"StartAnchorMatchesOnce", "^a", "aaa", "0:1"},
        find_all_case{"NotWordBoundary", "\\Ba", "aaa", "1:1;2:1"},
        find_all_case{"LookBehind", "(?<=a)b", "abab", "1:1;3:1"},
        // Multi-line mode decides whether ^ and $ see line breaks.
        find_all_case{"LineStartMultiLine", "^b", "a\nb", "2:1", multi_line},
        find_all_case{"LineStartSingleLine", "^b", "a\nb", "", single_line},
        find_all_case{"LineEndsMultiLine", "$", "a\nb", "1:0;3:0", multi_line},
        find_all_case{"LineEndsSingleLine", "$", "a\nb", "3:0", single_line},
        find_all_case{"CrLfIsOneBreak", "^b", "a\r\nb", "3:1", multi_line},
        find_all_case{"DotCrossesLines", "a.b", "a\nb", "0:3"},
        // Characters are code points; offsets are UTF-8 bytes.
        find_all_case{"DotIsOneChineseCharacter", ".", "中", "0:3"},
        find_all_case{"DotIsOneEmoji", ".", "a😀b", "0:1;1:4;5:1"},
        find_all_case{"WordKnowsChinese", "\\w+", "中文abc 日本", "0:9;10:6"},
        find_all_case{"ChineseRange", "[\\x{4e00}-\\x{9fa5}]+", "ab中文c字", "2:6;9:3"},
        find_all_case{"LookBehindOverEmoji", "(?<=😀)\\w|(?<=中)😀", "😀a中😀", "4:1;8:4"},
        find_all_case{"BoundariesBesideChinese", "\\b\\w", "中a 😀b", "0:3;9:1"},
        find_all_case{"AccentedWord", "\\w+", "café naïve", "0:5;6:6"},
        find_all_case{"PosixAlphaKnowsChinese", "[[:alpha:]]+", "1中a2", "1:4"},
        // Case folding is Unicode's, by flag or inline.
        find_all_case{"IgnoreCaseAscii", "a", "aA", "0:1;1:1", both, false},
        find_all_case{"CaseSensitiveAscii", "a", "aA", "0:1"},
        find_all_case{"InlineIgnoreCaseAccent", "(?i)é", "É", "0:2"},
        find_all_case{"IgnoreCaseAccent", "é", "Éé", "0:2;2:2", both, false},
        find_all_case{"IgnoreCaseGreekSigma", "σ", "Σσς", "0:2;2:2;4:2", both, false},
        find_all_case{"IgnoreCaseCyrillic", "(?i)жук", "ЖУК", "0:6"},
        // Groups: one record each, in the order of their opening parentheses.
        find_all_case{"GroupNotTakingPart", "(a)|(b)", "b", "0:1,-,0:1"},
        find_all_case{"DateGroups", "(\\d{4})-(\\d{2})-(\\d{2})", "x 2026-12-16",
                      "2:10,2:4,7:2,10:2"},
        find_all_case{"GroupsInChinese", "(中)(文)?", "中中文", "0:3,0:3,-;3:6,3:3,6:3"},
        // The text ends at its first NUL byte.
        find_all_case{"TextEndsAtNul", "a", "a\0a"s, "0:1"},
        // Literals: never overlapping, byte-exact in UTF-8, ASCII letters either case.
        find_all_case{"LiteralDoesNotOverlap", "aa", "aaaaa", "0:2;2:2"},
        find_all_case{"LiteralChinese", "中文", "中文中中文", "0:6;9:6"},
        find_all_case{"LiteralAtTheEnd", "ab", "xaab", "2:2"},
        find_all_case{"LiteralLongerThanText", "abcdef", "abc", ""},
        find_all_case{"LiteralEscapesAndBreak", "a\\.b\\n", "a.b\naxb\na.b\n", "0:4;8:4"},
        find_all_case{"LiteralIgnoreCase", "(?i)error", "Error ERROR eRRor errors err", "0:5;6:5;12:5;18:5"},
        find_all_case{"LiteralIgnoreCaseByFlag", "ab", "AB aB ab", "0:2;3:2;6:2", both, false},
        find_all_case{"IgnoreCaseKelvinSign", "(?i)k", "kK\u212a", "0:1;1:1;2:3"},
        find_all_case{"IgnoreCaseLiteralWithKelvinSign", "(?i)ok", "OK o\u212a", "0:2;3:4"},
        find_all_case{"IgnoreCaseLiteralWithLongS", "(?i)as", "AS a\u017f", "0:2;3:3"},
        // One code point of a set, alone or as a run.
        find_all_case{"RunOfNonWords", "\\W+", "a, 😀b\n", "1:6;8:1"},
        find_all_case{"DotOverBreaksAndEmoji", ".", "a\n😀", "0:1;1:1;2:4"},
        find_all_case{"DotRunCrossesLines", ".+", "ab\ncd", "0:5"},
        find_all_case{"NegatedSetRun", "[^a]+", "a中\nb a", "1:6"},
        find_all_case{"IgnoreCaseSetRun", "(?i)[a-z]+", "Ab\u212ac 1", "0:6"},
        find_all_case{"IgnoreCaseAccentRun", "(?i)é+", "éÉe", "0:4"},
        find_all_case{"EmojiRangeRun", "[\\x{1F600}-\\x{1F64F}]+", "a😀😃b😀", "1:8;10:4"},
        find_all_case{"DigitRunKnowsOtherScripts", "\\d+", "12٣4x５", "0:5;6:3"},
        find_all_case{"SpaceRun", "\\s+", "a \t\nb\u3000c", "1:3;5:3"},
        // All-ASCII texts: what Boost over bytes must see exactly as over code points.
        find_all_case{"AsciiEmail", "[\\w.+-]+@[\\w-]+\\.[\\w.]+", "mail a.b+c@d-e.org, x@y", "5:13"},
        find_all_case{"AsciiWholeWordsIgnoringCase", "(?i)\\bthe\\b", "The other THE the_", "0:3;10:3"},
        find_all_case{"AsciiLinesMultiLine", "^\\w+$", "ab\r\ncd\fe\n", "0:2;4:2;7:1", multi_line},
        find_all_case{"AsciiLinesSingleLine", "^\\w+$", "ab\ncd", "", single_line},
        find_all_case{"AsciiEmptyMatches", "\\d*|x", "a1x", "0:0;1:1;2:0;2:1;3:0"},
        find_all_case{"AsciiBackReferenceIgnoringCase", "(?i)(\\w)\\1", "aA bc Kk", "0:2,0:1;6:2,6:1"},
        find_all_case{"AsciiDotWithoutBreaks", "(?-s)a.", "a\na\rab", "4:2"},
        find_all_case{"AsciiPosixClasses", "[[:xdigit:]]+[[:alpha:]]", "0x1fz", "0:2;2:3"},
        find_all_case{"AsciiSpaceKnowsSeparators", "\\s[[:punct:]]", "a\x1c! b\x1f,\x1c$", "1:2;5:2"},
        find_all_case{"AsciiQuantifierAfterFlagGroup", "(?i)++[kK]", "AsK kk", "4:1;5:1"},
        // Separators \x1c-\x1f are spaces to Unicode and none to the "C" locale.
        find_all_case{"SpaceKnowsFileSeparator", "a\\sb", "a\x1c" "b a b", "0:3;4:3"},
        find_all_case{"AsciiLookBehind", "(?<=\\d)[a-z]+(?=-)", "1ab- 2cd", "1:2"},
        // Boost's own guard allows a search over bytes as many states as one over UTF-8 (it
        // sizes the guard by the text only for random-access iterators).
        find_all_case{"AsciiGuardAsOverUtf8", "(?i)[a-zA-Z0-9]+?.+?\t^",
                      std::string(95, 'e') + "\t~\x7f!.\n\x1f" "a1s\nKK\tx@y.z\x0b\n\n~..the .\x0c\tERRORERROR"
                      "\x0b\n\n-.@errorerror", "", multi_line},
        // A literal every match holds, found before Boost runs: an attempt a fixed distance
        // before it, or a search over its line.
        find_all_case{"DatesWithOtherDigits", "(\\d{4})-(\\d{2})-(\\d{2})",
                      "٣٣٣٣-12-01 2026-1-01 2026-12-16", "0:14,0:8,9:2,12:2;25:10,25:4,30:2,33:2"},
        find_all_case{"LiteralAtTextStartAndEnd", "-\\d*", "-1 2-", "0:2;4:1"},
        find_all_case{"LiteralTooNearTheTextStart", "\\d\\d-\\d", "1-2 34-5", "4:4"},
        find_all_case{"FailedCandidateThenOneInside", "\\w-b", "a-a-b", "2:3"},
        find_all_case{"MatchHoldsTheNextLiteral", "\\d-\\d-\\d", "1-2-3-4-5 6-7-8",
                      "0:5;10:5"},
        find_all_case{"FixedDistanceAcrossLines", "[^x]-\\d", "\n-1\nx-2", "0:3"},
        find_all_case{"EmailBrokenByLine", "[\\w.+-]+@[\\w-]+\\.[\\w.]+",
                      "a@b\n.c x@y.z 中@文.字", "7:5;13:11"},
        find_all_case{"SetHoldingBreakBeforeLiteral", "[^x]+@\\w", "a\nb@c", "0:5"},
        find_all_case{"LiteralInEarlierLineWithoutMatch", "\\w+@\\w+", "@ x\nab@cd@e", "4:5"},
        find_all_case{"GroupsNotTakingPart", "(\\d+)?-(x)?(\\d)", "-1 2-x3",
                      "0:2,-,-,1:1;3:4,3:1,5:1,6:1"},
        find_all_case{"LiteralLineBreakBetweenLines", "\\d+\\n@", "id 12\n@x and 7\n@y",
                      "3:4;13:3"},
        // Texts that start an item of every match, found by one scan for the set of them: each
        // alternative found, ignoring case by every code point that folds to a letter.
        find_all_case{"AlternativesOfWords", "(fox|dog|cat)\\s+\\w+",
                      "a fox jumps, dog\nruns; cat  naps; CAT x", "2:9,2:3;13:8,13:3;23:9,23:3"},
        find_all_case{"AlternativesOfWordsIgnoringCase", "(?i)(fox|dog|cat)\\s+\\w+",
                      "Fox a DOG\tb cAt c \u212aelvin", "0:5,0:3;6:5,6:3;12:5,12:3"},
        find_all_case{"AlternativesWithFoldsBeyondAscii", "(?i)(kelvin|sun)\\s\\d",
                      "\u212aELVIN 1 \u017fun 2 sun x", "0:10,0:8;11:6,11:4"},
        find_all_case{"AlternativeAfterFixedWidth", "\\d\\d(?:ab|中文)",
                      "12ab 3中文 45中文 6ab", "0:4;13:8"},
        find_all_case{"FoldedLiteralOnlyAsKelvinSign", "(?i)\\d-k", "1-K 2-\u212a",
                      "0:3;4:5"},
        find_all_case{"PunctuationLiteralIgnoringCase", "[a-z]+-k", "Ab-\u212a ab-K", "0:6;7:4",
                      both, false},
        // Automata built from the pattern: Perl's leftmost-first order, not the longest match;
        // boundaries and lines as the matcher reads them beyond ASCII.
        find_all_case{"FirstAlternativeNotLongest", "ab|abcd", "abcd ab", "0:2;5:2"},
        find_all_case{"LazyCountStopsFirst", "\\w+?\\d", "ab12 x3", "0:3;5:2"},
        find_all_case{"LazyGroupsAndGreedy", "(\\w+?)(\\d+)", "ab12 x3",
                      "0:4,0:2,2:2;5:2,5:1,6:1"},
        find_all_case{"WordPairsWithBoundaries", "\\b\\w+\\b\\s+\\b\\w+\\b",
                      "中文 abc, de\tfg h", "0:10;12:5"},
        find_all_case{"BoundaryAfterAccentedLetter", "\\ba", "éa a", "4:1"},
        find_all_case{"NoBoundaryInsideChinese", "\\B文", "中文 文", "3:3"},
        find_all_case{"LinesOfWordsAcrossSeparators", "^\\w+$", "ab\r\ncd\u2028ef\n",
                      "0:2;4:2;9:2", multi_line},
        find_all_case{"NoLineEndInsideCrLf", "\\r$", "a\r\nb\r", "4:1", multi_line},
        find_all_case{"LineStartAtTextEndAfterBreak", "\\n^", "a\n", "1:1", multi_line},
        // The matcher compares the last 16 bits of a code point with U+2028's, so U+12028
        // (a cuneiform sign, and a word character) also ends a line.
        find_all_case{"LineSeparatorBeyondBmp", "^\\w", "a\U00012028b", "0:1;5:1",
                      multi_line},
        find_all_case{"DotSkipsSeparatorsWhenAsked", "(?-s)a.b", "a\nb a\u2028b axb a中b",
                      "10:3;14:5"},
        find_all_case{"TextEdges", "\\Aa|b\\z", "ab ab", "0:1;4:1"},
        find_all_case{"NegatedClassInSet", "[^\\W\\d]+", "ab1中_2", "0:2;3:4"},
        // A literal too common for attempts at each place: Boost goes on alone past the places
        // ruled out, missing none.
        find_all_case{"CommonLiteralThenBoostAlone", "a\\sb", repeat("ax", 63) + "aa b a\x1c" "b",
                      "127:3;131:3"},
        find_all_case{"CommonLiteralLinesThenBoostAlone", "[a-z]+@x", repeat("@\n", 64) + "ab@x",
                      "128:4"},
        find_all_case{"PropertyRun", "\\p{Lu}\\w+", "Abc dEf Δx", "0:3;5:2;8:3"},
        // Ignoring case, the automata read a character as every one that folds as it does,
        // and a class as every character whose folding it holds (a class of all upper or all
        // lower case letters as every letter).
        find_all_case{"FoldsBeyondAsciiInTheAutomata", "(?i)(ok|as)\\s\\w",
                      "OK a \u212a\u212a o\u212a b a\u017f c AS d",
                      "0:4,0:2;12:6,12:4;19:5,19:3;25:4,25:2"},
        find_all_case{"UpperCaseClassIgnoringCaseIsEveryLetter", "(?i)\\p{Lu}\\s",
                      "a b 1 \u01c5 \u212a x", "0:2;2:2;6:3;9:4"},
        find_all_case{"NegatedClassesIgnoringCase", "(?i)k\\P{Ll}|\\W\\w",
                      "kK \u212a1 kk !\u017f", "1:2;3:4;7:2;9:2;11:3"},
        find_all_case{"SharpSAndSigmaIgnoringCase", "(?i)\\x{df}\\s|σ\\d",
                      "\u00df \u1e9e ss Σ1σ2ς3", "0:3;3:4;10:3;13:3;16:3"},
        find_all_case{"IotaAndItsFoldsIgnoringCase", "(?i)\\x{3b9}\\s",
                      "\u03b9 \u1fbe \u0345 \u0399 \u1fb3x", "0:3;3:4;7:3;10:3"},
        // The automata skip ahead to the bytes that may start a match: a lead byte shared with
        // characters that cannot, and across the 64 KiB steps of their scan.
        find_all_case{"SkipStopsAtSharedLeadBytes", "(?i)k\\d|(?-i:[中文])\\d",
                      "丁中1 x\u212a2 文3 k", "3:4;9:4;14:4"},
        find_all_case{"SkipAcrossScanSteps", "\\d-\\d", repeat("ab", 40000) + "1-2" +
                      repeat("x", 70000) + "3-4", "80000:3;150003:3"},
        // From their start state the automata jump to the next place the pattern's literal
        // allows a match, seeing the character before it, whichever way the text folds.
        find_all_case{"JumpSeesTheCharacterBeforeIt", "\\b(ab|cd)\\d",
                      "ab1 ab2 xab3 \u4e2dcd4 _cd5 cd6", "0:3,0:2;4:3,4:2;25:3,25:2"},
        find_all_case{"JumpToFoldedTextsAfterFailures", "(?i)(fox|dog)\\s\\w",
                      "FOXY Fo d\u00f6g DoG x dOg\u3000\u4e2d fOX", "13:5,13:3;19:9,19:3"},
        find_all_case{"JumpBackOverWideCharacters", "\\w\\w-\\d",
                      "\u4e2d-1 \u4e2d\u6587-2 \U0001F600a-3 ab-", "6:8"},
        // The literal set's scan compares the first bytes of every text at once, block by
        // block: texts across a block's end, first bytes without the rest, folded capitals
        // and characters beyond ASCII.
        find_all_case{"JumpToFoldedSetAcrossBlocks", "(?i)(fox|dog|cat)\\s+\\w+",
                      repeat("x", 14) + "fOX a " + repeat("y", 9) + "Fo dOG b " +
                          repeat("c", 11) + "CaT\tz fox dog2 dOg",
                      "14:5,14:3;32:5,32:3;49:5,49:3;55:8,55:3"},
        find_all_case{"JumpToFoldedSetOfKelvinSignAndLongS", "(?i)(kit|st)\\d",
                      "\u212aIT1 \u017fT2 x\u017ft3 KIs4 q5 Q6 k7 \u212a\u0130t8 s\u0131t9 \u212ait",
                      "0:6,0:5;7:4,7:3;13:4,13:3"},
        // Groups as the matcher fills them: a group that took no part in this match (though
        // in the one before), one set on a way that then failed, the last pass of a repeated
        // group (and an earlier pass's where the last skips it), the first alternative that
        // leads to a match, lazy counts, ways that read past the match before failing, and
        // characters folded beyond ASCII, of several bytes each.
        find_all_case{"GroupsThatTookNoPart", "(\\d+)|([a-z]+)(!)?", "12 ab! cd",
                      "0:2,0:2,-,-;3:3,-,3:2,5:1;7:2,-,7:2,-"},
        find_all_case{"GroupOfAWayThatFailed", "(?:(a)x|ay)z", "ayz axz", "0:3,-;4:3,4:1"},
        find_all_case{"LastPassOfARepeatedGroup", "(\\w)+-", "abc- xy-", "0:4,2:1;5:3,6:1"},
        find_all_case{"EarlierPassKeptWhereTheLastSkipsIt", "((a)|b)+c", "abc bac",
                      "0:3,1:1,0:1;4:3,5:1,5:1"},
        find_all_case{"AlternativeOrderDecidesTheGroups", "(ab|a)(b*)\\d|(a|ab)(b*)!",
                      "ab1 ab!", "0:3,0:2,2:0,-,-;4:3,-,-,4:1,5:1"},
        find_all_case{"LazyGroupLeavesTheRest", "(a+?)(a*)b", "aaab", "0:4,0:1,1:2"},
        find_all_case{"GroupWayReadsPastTheMatch", "(a+b|a)(\\w)", "aaac",
                      "0:2,0:1,1:1;2:2,2:1,3:1"},
        find_all_case{"FoldedGroupsBeyondAscii", "(?i)(\\w)(s)(k+)",
                      "\u212a\u017fkK\u212a x", "0:10,0:3,3:2,5:5"},
        // A set that holds the last character of one UTF-8 lead byte and the first of the next:
        // the automaton's skip must stop at both lead bytes.
        find_all_case{"SetAcrossLeadBytes", "[\\x{BF}\\x{C0}\\x{FFF}\\x{1000}][a-d]",
                      "a\u00c0b\u1000c\u00bfd", "1:3;4:4;8:3"},
        // Back-references: the automata read each as its group's pattern, to find where a match
        // may start, and the groups automaton compares the text there. A word and its double
        // (not one that goes on, nor one with the same first byte), a group read at a line's
        // start and its copy not, a group that took no part (it matches nowhere, as in Perl),
        // references by name (one that two groups share: the one that took part), in a
        // repeat, before its group in a loop, across lines, and a place with too many ways to
        // try, which the matcher decides.
        find_all_case{"DoubledWords", "(\\w+)\\s+\\1\\b",
                      "the the cat \u4e2d\u6587 \u4e2d\u6587 ab abc x  x ab ax \u4e2d\u6587 \u4e2d\u56fd",
                      "0:7,0:3;12:13,12:6;33:4,33:1"},
        find_all_case{"PalindromesOfFour", "(\\w)(\\w)\\2\\1", "abba xyyx abab",
                      "0:4,0:1,1:1;5:4,5:1,6:1"},
        find_all_case{"BackReferenceToAGroupAtALinesStart", "(^a)x\\1", "axa\naxb", "0:3,0:1"},
        find_all_case{"BackReferenceToAGroupThatTookNoPart", "(?:(a)|b)\\1a?c", "bac aac",
                      "4:3,4:1"},
        find_all_case{"BackReferenceInAnotherBranch", "(a)|\\1b", "ab b", "0:1,0:1"},
        find_all_case{"BackReferenceByName", "(?<q>['\"]).*?\\k<q>", "say \"hi\" and 'it\"s'",
                      "4:4,4:1;13:6,13:1"},
        find_all_case{"BackReferenceToANameTwoGroupsShare", "(?:(?<n>a)|(?<n>b))\\k<n>",
                      "bb aa ab", "0:2,-,0:1;3:2,3:1,-"},
        find_all_case{"BackReferenceInARepeat", "(?:(\\w)\\1)+", "aabbc ddx",
                      "0:4,2:1;6:2,6:1"},
        find_all_case{"BackReferenceBeforeItsGroupInALoop", "(?:\\1?x(a))+", "xaxaaxa",
                      "0:7,6:1"},
        find_all_case{"BackReferenceAcrossLines", "^(\\w+)\\n\\1$", "ab\nab\ncd\ncd",
                      "0:5,0:2;6:5,6:2", multi_line},
        find_all_case{"BackReferenceAfterTooManyWays", "(a|aa)(?:a|aa)*c\\1\\1b",
                      repeat("a", 20) + "caaaab", "0:26,0:2"}),
                     testing::Values(matcher_layer::plain, matcher_layer::shape,
                                     matcher_layer::ascii_bytes, matcher_layer::utf32,
                                     matcher_layer::prefilter, matcher_layer::dfa)),
    [](const testing::TestParamInfo<FindAll::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + suffix(std::get<1>(info.param));
    });
// clang-format on

TEST(FindAll, MatchedTextGivesTheBytesAndOffset) {
    const compile_result p = pattern::compile("\\w+|x*");
    ASSERT_TRUE(p);
    const std::string text = "ab 中文";
    const result_set results = p.compiled->search_all(text);
    ASSERT_EQ(spans(results), "0:2;2:0;3:6;9:0");

    std::int32_t offset = -7;
    EXPECT_EQ(matched_text(results, 2, text, &offset), "中文");
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(matched_text(results, 1, text, &offset), "");
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(matched_text(results, 99, text), "");
}

TEST(FindAll, RecordsStayCompact) {
    const compile_result p = pattern::compile("(.)(.)?");
    ASSERT_TRUE(p);
    const result_set results = p.compiled->search_all(std::string(10000, 'a'));
    ASSERT_EQ(results.size(), 5000u);
    EXPECT_EQ(results.records_per_match(), 3u);
    EXPECT_LE(results.record_bytes(), 12u * 3u * results.size());
}

TEST(FindAll, MatcherLimitEndsTheSearchWithoutCrashing) {
    const compile_result p = pattern::compile("(a+)+$");
    ASSERT_TRUE(p);
    const result_set results = p.compiled->search_all(std::string(30000, 'a') + 'b');
    EXPECT_TRUE(results.cut_short());
    EXPECT_NE(results.stop_reason().find("complexity"), std::string::npos) << results.stop_reason();
    EXPECT_EQ(results.stop_code(), boost::regex_constants::error_complexity);
    EXPECT_EQ(results.size(), 0u);
}

TEST(FindAll, MatchesBeforeALimitAreKept) {
    // The first line matches at once; the second runs into the step limit of one attempt.
    const compile_result p = pattern::compile("^(a+)+$");
    ASSERT_TRUE(p);
    const std::string text = "aaa\n" + std::string(30000, 'a') + 'b';
    const result_set results = p.compiled->search_all(text, true, {{}, nullptr, {1'000'000}});
    EXPECT_TRUE(results.cut_short());
    EXPECT_FALSE(results.cancelled());
    EXPECT_NE(results.stop_reason().find("too many steps"), std::string::npos);
    EXPECT_EQ(results.stop_code(), boost::regex_constants::error_complexity);
    EXPECT_EQ(spans(results), "0:3,0:3");
}

// A limit reached before the matches asked for cuts the search short as it cuts the whole
// search; one beyond them is never reached.
TEST(FindAll, FirstMatchesMeetTheLimitsOfTheWholeSearch) {
    const compile_result p = pattern::compile("^(a+)+$");
    ASSERT_TRUE(p);
    const std::string text = "aaa\n" + std::string(30000, 'a') + 'b';
    search_control control{{}, nullptr, {1'000'000}};
    control.max_matches = 1;
    const result_set first = p.compiled->search_all(text, true, control);
    EXPECT_FALSE(first.cut_short()) << first.stop_reason();
    EXPECT_EQ(spans(first), "0:3,0:3");
    control.max_matches = 2;
    const result_set two = p.compiled->search_all(text, true, control);
    EXPECT_TRUE(two.cut_short());
    EXPECT_NE(two.stop_reason().find("too many steps"), std::string::npos);
    EXPECT_EQ(spans(two), "0:3,0:3");
}

TEST(FindAll, StepLimitCountsEachAttemptAfresh) {
    // Many matches whose steps add up to far more than the limit of one attempt.
    const compile_result p = pattern::compile("\\w+");
    ASSERT_TRUE(p);
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word ";
    const result_set results = p.compiled->search_all(text, true, {{}, nullptr, {10'000}});
    EXPECT_FALSE(results.cut_short()) << results.stop_reason();
    EXPECT_EQ(results.size(), 20000u);
}

TEST(FindAll, InvalidUtf8TextIsReportedNotCrashed) {
    const compile_result p = pattern::compile(".");
    ASSERT_TRUE(p);
    const result_set results = p.compiled->search_all("ab\xff");
    EXPECT_TRUE(results.cut_short());
    EXPECT_NE(results.stop_reason().find("UTF-8"), std::string::npos) << results.stop_reason();
    EXPECT_EQ(results.stop_code(), boost::regex_constants::error_unknown);
}

}  // namespace
}  // namespace kestrune::search
