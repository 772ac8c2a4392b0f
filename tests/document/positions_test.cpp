// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Lines and positions of a text, made whole or by edits, against counts worked out by hand.
#include <document/text_document.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kestrune::document {
namespace {

struct positions_case {
    const char* name;
    std::string text;
    std::vector<std::size_t> line_starts;
    /// (byte offset, UTF-16 units before it) at every character boundary that matters
    std::vector<std::pair<std::size_t, std::size_t>> units;

    friend void PrintTo(const positions_case& c, std::ostream* out) { *out << c.name; }
};

const std::vector<positions_case> cases = {
    {"empty", "", {0}, {{0, 0}}},
    {"one_line", "abc", {0}, {{0, 0}, {2, 2}, {3, 3}}},
    {"final_break", "ab\n", {0, 3}, {{2, 2}, {3, 3}}},
    {"empty_lines", "\n\n\n", {0, 1, 2, 3}, {{3, 3}}},
    // 中 and 文 are 3 bytes, 1 unit each.
    {"chinese", "中文\n正则", {0, 7}, {{3, 1}, {6, 2}, {7, 3}, {10, 4}, {13, 5}}},
    // 😀 is 4 bytes and a surrogate pair of 2 units; é is 2 bytes, 1 unit.
    {"emoji", "a😀\né😀b", {0, 6}, {{1, 1}, {5, 3}, {6, 4}, {8, 5}, {12, 7}, {13, 8}}},
};

/// The same text made whole, and made key by key and pasted in pieces, in a shuffled order.
std::vector<text_snapshot> ways_to_make(const std::string& text) {
    std::vector<text_snapshot> ways{text_snapshot::from_text(text)};
    text_document typed;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        typed.replace(i, 0, text.substr(i, length), true);
        i += length;
    }
    ways.push_back(typed.snapshot());
    // Back half first, then the front half in front of it.
    text_document pasted;
    const std::size_t half =
        text_snapshot::from_text(text).byte_offset(text_snapshot::from_text(text).utf16_size() / 2);
    pasted.replace(0, 0, text.substr(half));
    pasted.replace(0, 0, text_snapshot::from_text(text.substr(0, half)));
    // A stray edit taken out again at every character: the pieces stay split there.
    for (std::size_t units = 0; units <= pasted.snapshot().utf16_size(); ++units) {
        const std::size_t at = pasted.snapshot().byte_offset(units);
        pasted.replace(at, 0, "x\ny");
        pasted.replace(at, 3, "");
    }
    ways.push_back(pasted.snapshot());
    return ways;
}

class Positions : public testing::TestWithParam<positions_case> {};

TEST_P(Positions, LinesAndUnitsAgreeWithTheTable) {
    const positions_case& c = GetParam();
    for (const text_snapshot& s : ways_to_make(c.text)) {
        EXPECT_EQ(s.text(), c.text);
        EXPECT_EQ(s.size(), c.text.size());
        ASSERT_EQ(s.line_count(), c.line_starts.size());
        for (std::size_t line = 0; line < c.line_starts.size(); ++line) {
            EXPECT_EQ(s.line_start(line), c.line_starts[line]) << "line " << line;
            const std::size_t end =
                line + 1 < c.line_starts.size() ? c.line_starts[line + 1] - 1 : c.text.size();
            EXPECT_EQ(s.line_end(line), end) << "line " << line;
            EXPECT_EQ(s.line_of(c.line_starts[line]), line);
            EXPECT_EQ(s.line_of(end), line);
        }
        for (const auto& [offset, units] : c.units) {
            EXPECT_EQ(s.utf16_offset(offset), units) << "offset " << offset;
            EXPECT_EQ(s.byte_offset(units), offset) << "units " << units;
        }
        EXPECT_EQ(s.utf16_size(), c.units.back().second);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Positions, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Positions, InsideASurrogatePairIsThePairsStartAndPastTheEndIsTheEnd) {
    const auto s = text_snapshot::from_text(std::string("a😀b"));
    EXPECT_EQ(s.byte_offset(2), 1u);  // between the two halves of 😀
    EXPECT_EQ(s.byte_offset(3), 5u);
    EXPECT_EQ(s.byte_offset(99), s.size());
}

TEST(Positions, ALargeTextIsCutIntoPiecesOnCharacterBoundaries) {
    // 中 is 3 bytes: no piece size lands on a boundary by chance.
    std::string text;
    for (int i = 0; i < 40000; ++i) text += i % 17 == 0 ? "\n" : "中";
    const auto s = text_snapshot::from_text(text);
    std::size_t pieces = 0;
    s.for_each_piece(0, s.size(), [&](std::string_view bytes) {
        ++pieces;
        EXPECT_NE(static_cast<unsigned char>(bytes.front()) & 0xC0, 0x80);
        return true;
    });
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(s.line_count(),
              static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    EXPECT_EQ(s.line_start(1000), text.find('\n', s.line_start(999)) + 1);
    EXPECT_EQ(s.utf16_size(), 40000u);
    EXPECT_EQ(s.text(70000, 9), text.substr(70000, 9));
    EXPECT_EQ(s.at(70001), text[70001]);
    // Written out as it is: the same buffer, no copy.
    const auto buffer = std::make_shared<const std::string>(text);
    EXPECT_EQ(text_snapshot::from_text(buffer).contiguous(), buffer);
}

}  // namespace
}  // namespace kestrune::document
