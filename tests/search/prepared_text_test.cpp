// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/pattern.h>
#include <search/prepared_text.h>

#include <random>
#include <string>
#include <vector>

namespace kestrune::search {
namespace {

// The UTF-32 copy holds the text's code points, and takes any of them (and the end) back to its
// byte offset, asked for in order, backwards, or at random, across many strides.
TEST(Utf32Copy, GivesCodePointsAndTheirByteOffsets) {
    std::string text;
    std::vector<std::int32_t> starts;
    std::vector<UChar32> points;
    const std::vector<std::pair<std::string, UChar32>> pieces = {
        {"a", U'a'}, {"é", U'é'}, {"中", U'中'}, {"😀", U'😀'}, {"\n", U'\n'}};
    for (std::size_t i = 0; i < 1000; ++i) {
        const auto& [bytes, point] = pieces[(i * 7 + i / 3) % pieces.size()];
        starts.push_back(static_cast<std::int32_t>(text.size()));
        points.push_back(point);
        text += bytes;
    }
    starts.push_back(static_cast<std::int32_t>(text.size()));
    const utf32_copy copy(text);
    ASSERT_EQ(std::vector<UChar32>(copy.begin(), copy.end()), points);

    utf32_copy::offsets in_order(copy);
    for (std::size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(in_order.of(i), starts[i]) << i;
    utf32_copy::offsets backwards(copy);
    for (std::size_t i = starts.size(); i-- > 0;) ASSERT_EQ(backwards.of(i), starts[i]) << i;
    std::mt19937 random(7);
    utf32_copy::offsets anywhere(copy);
    for (int n = 0; n < 2000; ++n) {
        const std::size_t i = random() % starts.size();
        ASSERT_EQ(anywhere.of(i), starts[i]) << i;
    }
}

// A text above the limit or not UTF-8 gets no copy; the check and the copy are made once.
TEST(PreparedText, MakesACopyOnlyOfWellFormedTextsWithinTheLimit) {
    const prepared_text fine("ab中");
    ASSERT_NE(fine.utf32(), nullptr);
    EXPECT_EQ(fine.utf32(), fine.utf32());
    EXPECT_EQ(fine.utf32()->end() - fine.utf32()->begin(), 3);
    EXPECT_EQ(prepared_text("ab\xff").utf32(), nullptr);
    const prepared_text until_nul(std::string_view("ab\0\xff", 4));
    ASSERT_NE(until_nul.utf32(), nullptr);
    EXPECT_EQ(until_nul.utf32()->end() - until_nul.utf32()->begin(), 2);
    const std::string large(prepared_text::utf32_limit + 1, 'a');
    EXPECT_EQ(prepared_text(large).utf32(), nullptr);
}

// The copy is made for patterns that repeat ".", which Boost skips over code points in one
// jump; other patterns read the UTF-8 text itself. A "." in a set or escaped repeats nothing.
TEST(PreparedText, UsedByDefaultForPatternsThatRepeatDot) {
    const prepared_text text("中文 abc\n中");
    for (const auto& [source, layer] :
         std::vector<std::pair<std::string, matcher_layer>>{{"(?m)^.*$", matcher_layer::utf32},
                                                            {"a.+c", matcher_layer::utf32},
                                                            {"(.{2})", matcher_layer::utf32},
                                                            {"\\.+|x", matcher_layer::dfa},
                                                            {"[.]+|x", matcher_layer::dfa},
                                                            {"[].]+|x", matcher_layer::dfa},
                                                            {"\\w+c", matcher_layer::dfa}}) {
        const compile_result p = pattern::compile(source);
        ASSERT_TRUE(p) << source;
        EXPECT_EQ(p.compiled->search_all(text).layer(), layer) << source;
    }
}

}  // namespace
}  // namespace kestrune::search
