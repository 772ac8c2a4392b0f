// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/checked_text_iterator.h>

#include <string_view>
#include <vector>

namespace kestrune::search::detail {
namespace {

struct walk {
    std::vector<UChar32> points;
    std::vector<const char*> places;
};

// Every character of `text` and where it starts, read forwards then backwards (the backward
// walk is stored reversed, so both read the same when the iterator is right).
template <typename Iterator, typename Make>
std::pair<walk, walk> both_ways(std::string_view text, Make make) {
    const char* const first = text.data();
    const char* const last = first + text.size();
    walk forward;
    for (Iterator it = make(first); it.base() != last; ++it) {
        forward.points.push_back(*it);
        forward.places.push_back(it.base());
    }
    walk backward;
    for (Iterator it = make(last); it.base() != first;) {
        --it;
        backward.points.insert(backward.points.begin(), *it);
        backward.places.insert(backward.places.begin(), it.base());
    }
    return {forward, backward};
}

// The matcher's decoder for well-formed text reads every character as Boost's own decoder does,
// forwards and backwards: one byte to four, at the start, the end and next to each other.
TEST(CheckedUtf8Iterator, ReadsAsBoostsDecoderBothWays) {
    for (const std::string_view text :
         {"a", "abc", "é", "中", "😀", "a中b", "中文😀é\n\U0010FFFFx\u0080\u07ff\u0800\uffff", "😀😀",
          "\U00010000é\u3000a"}) {
        const char* const first = text.data();
        const char* const last = first + text.size();
        step_guard guard(first, last, {}, nullptr, 0);
        const auto lean = both_ways<checked_utf8_iterator>(
            text, [](const char* at) { return checked_utf8_iterator(at); });
        const auto boost = both_ways<checked_boost_utf8_iterator>(
            text, [&](const char* at) { return checked_boost_utf8_iterator(at, first, last); });
        EXPECT_EQ(lean.first.points, boost.first.points) << text;
        EXPECT_EQ(lean.first.places, boost.first.places) << text;
        EXPECT_EQ(lean.second.points, boost.second.points) << text;
        EXPECT_EQ(lean.second.places, boost.second.places) << text;
        EXPECT_EQ(lean.first.points, lean.second.points) << text;
    }
}

}  // namespace
}  // namespace kestrune::search::detail
