// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The scan for the literals of a pattern: every way the machine has of comparing their first
// bytes (16 or 32 places at a time, or one by one) finds the same places, and the finder built
// on it finds a literal set exactly where the matcher would, folded or not.
#include <gtest/gtest.h>
#include <search/layers/prefilter/literal_finder.h>
#include <search/layers/prefilter/prefix_scan.h>

#include <boost/regex/icu.hpp>
#include <random>
#include <string>
#include <vector>

namespace kestrune::search {
namespace {

using detail::literal_finder;
using detail::prefix_scan;

struct scan_case {
    const char* name;
    std::vector<std::string> prefixes;
    bool fold_ascii;
    std::string alphabet;  ///< the bytes random texts are made of
};

char folded(char byte, bool fold) {
    return fold && byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

// The first place in [at, end) where a prefix stands wholly before `last`, byte by byte.
std::size_t expected_next(const scan_case& c, const std::string& text, std::size_t at,
                          std::size_t end) {
    for (; at < end; ++at) {
        for (const std::string& prefix : c.prefixes) {
            std::size_t k = 0;
            while (k < prefix.size() && at + k < text.size() &&
                   folded(text[at + k], c.fold_ascii) == prefix[k])
                ++k;
            if (k == prefix.size()) return at;
        }
    }
    return end;
}

class PrefixScan : public testing::TestWithParam<scan_case> {};

// Random texts of 0–99 bytes over a few bytes the prefixes hold, so that prefixes stand cut at
// the end of a 16- or 32-byte block and at the text's end (with their rest beyond it), first
// bytes stand without their second, and capitals stand among small letters; every start and end
// of the range is asked.
TEST_P(PrefixScan, EveryWayFindsTheFirstWholePrefix) {
    const scan_case& c = GetParam();
    const std::optional<prefix_scan> scan = prefix_scan::of(c.prefixes, c.fold_ascii);
    ASSERT_TRUE(scan);
    std::mt19937 random(7);
    for (int round = 0; round < 1500; ++round) {
        // The text is followed by more of the same bytes, which no scan may read as its own.
        std::string bytes(random() % 100 + 40, ' ');
        for (char& byte : bytes) byte = c.alphabet[random() % c.alphabet.size()];
        const std::string text = bytes.substr(0, bytes.size() - 40);
        const char* const first = bytes.data();
        const char* const last = first + text.size();
        for (const auto how :
             {prefix_scan::way::portable, prefix_scan::way::sse2, prefix_scan::way::avx2}) {
            if (!prefix_scan::has_way(how)) continue;
            for (std::size_t at = 0; at <= text.size(); ++at) {
                const std::size_t end = at + (text.size() - at) * (round % 4) / 3;
                ASSERT_EQ(scan->next(first + at, first + end, last, how) - first,
                          expected_next(c, text, at, end))
                    << "way " << static_cast<int>(how) << " at " << at << " end " << end << " in \""
                    << text << '"';
            }
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PrefixScan, testing::Values(
    scan_case{"ThreeLiteralsOfThree", {"fox", "dog", "cat"}, false, "fodgcatxFOX"},
    scan_case{"FoldedCapitals", {"fox", "dog", "cat"}, true, "fodgcatxFOXDGCA@[`{"},
    scan_case{"OneByteAmongLonger", {"q", "ab", "abc"}, false, "abcqQ"},
    scan_case{"NonAsciiBytes", {"\xe2\x84\xaa", "\xc5\xbf", "k"}, true, "\xe2\x84\xaa\xc5\xbfkK"},
    scan_case{"EightPrefixes", {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8"}, true,
              "abcdefghABH12345678"}),
    [](const testing::TestParamInfo<scan_case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(PrefixScan, TooManyPrefixesAreRefusedAndHeldOnesLeftOut) {
    EXPECT_FALSE(prefix_scan::of({"a", "b", "c", "d", "e", "f", "g", "h", "i"}, false));
    EXPECT_TRUE(prefix_scan::of({"a", "ab", "abc", "b", "c", "d", "e", "f", "g", "h"}, false));
    EXPECT_FALSE(prefix_scan::of({"", "a"}, false));
}

struct finder_case {
    const char* name;
    syntax::literal_choice choice;
    std::vector<std::string> alphabet;  ///< the characters random texts are made of
};

std::string escaped(const std::string& text) {
    std::string out;
    for (const char byte : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(byte) != std::string_view::npos) out += '\\';
        out += byte;
    }
    return out;
}

class LiteralFinder : public testing::TestWithParam<finder_case> {};

// The finder's answer from every character of random texts is where the matcher finds one of
// the texts starting there (ignoring case for a folded choice), wholly before the text's end.
TEST_P(LiteralFinder, FindsTheTextsWhereTheMatcherDoes) {
    const finder_case& c = GetParam();
    std::string alternatives;
    for (const std::string& text : c.choice.texts)
        alternatives += (alternatives.empty() ? "" : "|") + escaped(text);
    const boost::u32regex regex =
        boost::make_u32regex((c.choice.case_folded ? "(?i)(?:" : "(?:") + alternatives + ")");
    const literal_finder finder(c.choice);
    std::mt19937 random(11);
    for (int round = 0; round < 800; ++round) {
        std::string text;
        std::vector<std::size_t> starts{0};
        for (std::size_t n = random() % 60; n > 0; --n) {
            text += c.alphabet[random() % c.alphabet.size()];
            starts.push_back(text.size());
        }
        const char* const first = text.data();
        const char* const last = first + text.size();
        for (const std::size_t at : starts) {
            std::size_t expected = text.size();
            for (const std::size_t start : starts) {
                if (start < at || start == text.size()) continue;
                if (boost::u32regex_search(first + start, last, regex, boost::match_continuous)) {
                    expected = start;
                    break;
                }
            }
            const char* const found = finder.find(first + at, last);
            ASSERT_EQ(found ? found - first : static_cast<std::ptrdiff_t>(text.size()),
                      static_cast<std::ptrdiff_t>(expected))
                << "from " << at << " in \"" << text << '"';
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LiteralFinder, testing::Values(
    finder_case{"FoldedSet", {{"fox", "dog", "cat"}, true},
                {"f", "F", "o", "O", "x", "d", "D", "g", "c", "a", "T", " ", "\u4e2d"}},
    finder_case{"ExactSetWithOneByteText", {{"z", "ab", "abcd"}, false},
                {"a", "b", "c", "d", "z", "Z", "A", " "}},
    finder_case{"KelvinSignAndLongS", {{"kit", "st", "k"}, true},
                {"k", "K", "\u212a", "s", "S", "\u017f", "t", "T", "i", "I", "\u0131", " "}},
    finder_case{"FoldedNonAsciiText", {{"\u00e9t\u00e9", "\u03c3a"}, true},
                {"\u00e9", "\u00c9", "t", "T", "\u03c3", "\u03a3", "\u03c2", "a", "e", " "}}),
    [](const testing::TestParamInfo<finder_case>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace kestrune::search
