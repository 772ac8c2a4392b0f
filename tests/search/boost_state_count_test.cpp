// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/pattern.h>

#include <string>

namespace kestrune::search {
namespace {

// Boost would allow a search over a short text it can index (the byte layer's text, the UTF-32
// copy) some hundred thousand states, where over UTF-8 it allows 100 million. Backtracking that
// takes a few million states, on a text of a few dozen characters, then ends in a complexity
// error on those layers alone, unless they keep the UTF-8 guard.
TEST(BoostStateCount, IndexedTextsGiveUpNoSoonerThanThePlainPath) {
    const compile_result p = pattern::compile("(?:a|aa)*c");
    ASSERT_TRUE(p);
    const std::string text(28, 'a');
    const result_set plain =
        p.compiled->search_all(text, true, {}, layer_choice::only(matcher_layer::plain));
    ASSERT_FALSE(plain.cut_short()) << plain.stop_reason();
    EXPECT_EQ(plain.size(), 0u);
    for (const matcher_layer layer : {matcher_layer::ascii_bytes, matcher_layer::utf32}) {
        const result_set results =
            p.compiled->search_all(text, true, {}, layer_choice::only(layer));
        ASSERT_EQ(results.layer(), layer) << layer_name(layer);
        EXPECT_FALSE(results.cut_short()) << layer_name(layer) << ": " << results.stop_reason();
        EXPECT_EQ(results.size(), 0u) << layer_name(layer);
    }
}

}  // namespace
}  // namespace kestrune::search
