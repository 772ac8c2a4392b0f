// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <text/text_positions.h>
#include <unicode/utf8.h>

#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <random>
#include <string>
#include <vector>

namespace kestrune::text {
namespace {

struct position_case {
    const char* name;
    std::string text;
    std::size_t byte_offset;
    std::size_t expected;
};

class Utf16Position : public testing::TestWithParam<position_case> {};

TEST_P(Utf16Position, CountsTextBoxUnits) {
    const position_case& c = GetParam();
    EXPECT_EQ(utf16_position(c.text, c.byte_offset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Position,
    testing::Values(position_case{"Ascii", "abc", 2, 2},
                    position_case{"AfterChinese", "中文x", 3, 1},  // 3 bytes, 1 unit
                    position_case{"AfterTwoChinese", "中文x", 6, 2},
                    position_case{"AfterEmoji", "a😀b", 5, 3},  // 4 bytes, 2 units
                    position_case{"AfterLineBreak", "é\nb", 3, 2},
                    position_case{"PastTheEnd", "ab", 99, 2},
                    position_case{"AfterBadByte",
                                  "a\xff"
                                  "b",
                                  3, 3}),
    [](const testing::TestParamInfo<position_case>& info) { return info.param.name; });

TEST(Utf16Length, MatchesQtCounting) {
    EXPECT_EQ(utf16_length(""), 0u);
    EXPECT_EQ(utf16_length("a中😀"), 4u);
}

TEST(IsValidUtf8, AcceptsWellFormedAndRejectsTheRest) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("abc 中文 😀 é"));
    EXPECT_FALSE(is_valid_utf8("\xc0\x80"));          // overlong NUL
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(is_valid_utf8("\xe4\xb8"));          // truncated
    EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(is_valid_utf8("ab\xff"));
    EXPECT_FALSE(is_valid_utf8("\xd6\xd0\xce\xc4"));  // GBK bytes of 中文
    // Three-byte characters, which the check takes on a short way when it can.
    EXPECT_TRUE(is_valid_utf8("\xef\xbf\xbf\xe1\x80\x80\xe0\xa0\x80\xed\x9f\xbf"));
    EXPECT_FALSE(is_valid_utf8("\xe0\x80\x80"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xe4\xb8\x41"));      // a letter for a continuation byte
    EXPECT_FALSE(is_valid_utf8("\xe4\xb8\xad\xe4"));  // truncated after a whole one
}

TEST(IsValidUtf8, AgreesWithIcuOnRandomBytes) {
    // Texts of bytes at the edges of every UTF-8 range, checked block-wise against ICU's
    // character by character decoding; some long enough to cross several blocks.
    const unsigned char edges[] = {0x00, 'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                   0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    const char* whole[] = {"中", "é", "😀", "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf", "\xe0\xa0\x80"};
    const auto reference = [](const std::string& text) {
        const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
        const auto length = static_cast<std::int32_t>(text.size());
        for (std::int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT(s, i, length, c);
            if (c < 0) return false;
        }
        return true;
    };
    std::mt19937 random(12);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        const int pieces = static_cast<int>(random() % (round % 10 == 0 ? 80 : 12));
        for (int i = 0; i < pieces; ++i) {
            if (random() % 3 == 0)
                text += edges[random() % std::size(edges)];
            else
                text += whole[random() % std::size(whole)];
        }
        ASSERT_EQ(is_valid_utf8(text), reference(text)) << testing::PrintToString(text);
    }
}

#if defined(__linux__)
TEST(IsValidUtf8, KnowsCharactersAtTheStartOfATextOver2GiB) {
    // A 2 GiB text without 2 GiB of memory: one small block of zeros mapped again and again,
    // each mapping set up in one go rather than page by page.
    const std::size_t piece = std::size_t{1} << 20;
    const std::size_t pieces = 2049;  // just over 2 GiB
    const std::size_t size = piece * pieces;
    const int file = memfd_create("kestrune-test", 0);
    if (file < 0 || ftruncate(file, static_cast<off_t>(piece)) != 0) GTEST_SKIP() << "no memfd";
    void* area = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) GTEST_SKIP() << "no address space for 2 GiB";
    char* bytes = static_cast<char*>(area);
    // The first piece is a private copy so it can differ from the rest.
    bool mapped = mmap(bytes, piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE,
                       file, 0) != MAP_FAILED;
    for (std::size_t i = 1; mapped && i < pieces; ++i)
        mapped = mmap(bytes + i * piece, piece, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE,
                      file, 0) != MAP_FAILED;
    close(file);
    if (!mapped) {
        munmap(area, size);
        GTEST_SKIP() << "cannot map the pieces";
    }
    std::memcpy(bytes, "中文", 6);
    EXPECT_TRUE(is_valid_utf8(std::string_view(bytes, size)));
    bytes[piece - 1] = '\xff';
    EXPECT_FALSE(is_valid_utf8(std::string_view(bytes, size)));
    munmap(area, size);
}
#endif

// A text of many checkpoints mixing one-, two-, three- and four-byte characters and line breaks,
// checked at every character boundary against counting from the beginning.
class TextIndex : public testing::Test {
protected:
    static std::string mixed_text() {
        const char* pieces[] = {"ab", "中文", "\n", "😀", "é", " ", "x\ny", "𠀀"};
        std::string text;
        for (std::size_t i = 0; text.size() < 3 * 4096 + 77; ++i)
            text += pieces[(i * 7 + i / 3) % 8];
        return text;
    }
    static line_column counted(std::string_view text, std::size_t end) {
        line_column at;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++at.line;
                at.column = 1;
            } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                ++at.column;
            }
        }
        return at;
    }
    const std::string text = mixed_text();
    const text_index index{text};
};

TEST_F(TextIndex, AgreesWithCountingFromTheStart) {
    std::vector<std::size_t> boundaries;
    for (std::size_t b = 0; b <= text.size(); ++b)
        if (b == text.size() || (static_cast<unsigned char>(text[b]) & 0xC0) != 0x80)
            boundaries.push_back(b);
    line_walker walker(text);
    for (const std::size_t b : boundaries) {
        const std::size_t unit = utf16_position(text, b);
        ASSERT_EQ(index.utf16_position(b), unit) << "byte " << b;
        ASSERT_EQ(index.byte_offset(unit), b) << "unit " << unit;
        const line_column expected = counted(text, b);
        ASSERT_EQ(index.line_column_of(b), expected) << "byte " << b;
        ASSERT_EQ(walker.advance_to(b), expected) << "byte " << b;
    }
    std::vector<std::size_t> positions(boundaries.size() - 100);
    index.utf16_positions(std::span(boundaries).subspan(100), positions);
    for (std::size_t k = 0; k < positions.size(); ++k)
        ASSERT_EQ(positions[k], utf16_position(text, boundaries[k + 100]));
}

TEST_F(TextIndex, PlacesOutsideTheText) {
    const std::size_t units = utf16_length(text);
    EXPECT_EQ(index.byte_offset(units + 5), text.size());
    EXPECT_EQ(index.utf16_position(text.size() + 5), units);
    // The second unit of a surrogate pair stands for the emoji's first byte.
    const text_index small("a😀b");
    EXPECT_EQ(small.byte_offset(2), 1u);
    EXPECT_EQ(small.byte_offset(3), 5u);
    EXPECT_EQ(text_index("").byte_offset(3), 0u);
    EXPECT_EQ(text_index().utf16_position(3), 0u);
}

}  // namespace
}  // namespace kestrune::text
