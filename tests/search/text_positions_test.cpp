// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_positions.h"

#include <gtest/gtest.h>

#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace kestrune::search {
namespace {

// One table row: a text, a byte offset into it, and the number of UTF-16 units expected before
// that offset.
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

// In AfterEmoji, "a" is one unit and the four-byte emoji is two, so byte 5 is position 3.
// PastTheEnd clamps to the text's length. AfterBadByte counts the lone invalid byte as one unit,
// so three bytes give 3.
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

// The Chinese character counts as one unit and the emoji as a surrogate pair of two, so the total
// is 1 + 1 + 2 = 4.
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
}

#if defined(__linux__)
// The view is longer than 2 GiB, so the length does not fit a signed 32-bit int. The test checks
// that the text is judged valid with multibyte characters at its start, and invalid once a bad
// byte appears.
TEST(IsValidUtf8, KnowsCharactersAtTheStartOfATextOver2GiB) {
    // A 2 GiB text without 2 GiB of memory: one small block of zeros mapped again and again,
    // each mapping set up in one go rather than page by page.
    const std::size_t piece = std::size_t{1} << 20;
    // 2049 pieces of 1 MiB each come to 1 MiB past 2 GiB.
    const std::size_t pieces = 2049;  // just over 2 GiB
    const std::size_t size = piece * pieces;
    const int file = memfd_create("kestrune-test", 0);
    if (file < 0 || ftruncate(file, static_cast<off_t>(piece)) != 0) GTEST_SKIP() << "no memfd";
    // The whole range is first reserved with no access and no backing, so that the fixed mappings
    // that follow fill one contiguous run of addresses.
    void* area = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) GTEST_SKIP() << "no address space for 2 GiB";
    char* bytes = static_cast<char*>(area);
    // The first piece is a private copy so it can differ from the rest.
    bool mapped = mmap(bytes, piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE,
                       file, 0) != MAP_FAILED;
    // Every later piece maps the same memfd range shared and read-only, so the rest of the text is
    // zero bytes, which are valid UTF-8.
    for (std::size_t i = 1; mapped && i < pieces; ++i)
        mapped = mmap(bytes + i * piece, piece, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE,
                      file, 0) != MAP_FAILED;
    // Closing the descriptor leaves the existing mappings in place.
    close(file);
    if (!mapped) {
        munmap(area, size);
        GTEST_SKIP() << "cannot map the pieces";
    }
    // This writes only into the private first piece; the shared zero pages stay untouched.
    std::memcpy(bytes, "中文", 6);
    EXPECT_TRUE(is_valid_utf8(std::string_view(bytes, size)));
    // A 0xFF byte is never valid in UTF-8; it sits at the last byte of the private piece, just
    // before the first shared one.
    bytes[piece - 1] = '\xff';
    EXPECT_FALSE(is_valid_utf8(std::string_view(bytes, size)));
    munmap(area, size);
}
#endif

// A text of many checkpoints mixing one-, two-, three- and four-byte characters and line breaks,
// checked at every character boundary against counting from the beginning.
class TextIndex : public testing::Test {
protected:
    // The text grows piece by piece until it is longer than 3 * 4096 + 77 = 12365 bytes, so
    // lookups reach well into the text.
    static std::string mixed_text() {
        const char* pieces[] = {"ab", "中文", "\n", "😀", "é", " ", "x\ny", "𠀀"};
        std::string text;
        for (std::size_t i = 0; text.size() < 3 * 4096 + 77; ++i) text += pieces[(i * 7 + i / 3) % 8];
        return text;
    }
    // This is the reference line and column. A newline moves to the next line at column 1, and
    // every byte that is not a UTF-8 continuation byte (top bits 10) adds a column, so columns
    // count code points.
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
    // A character boundary is the text's end or any byte that is not a continuation byte.
    for (std::size_t b = 0; b <= text.size(); ++b)
        if (b == text.size() || (static_cast<unsigned char>(text[b]) & 0xC0) != 0x80)
            boundaries.push_back(b);
    // The walker is only ever moved forward here, one boundary at a time, and must agree with the
    // index at each one.
    line_walker walker(text);
    for (const std::size_t b : boundaries) {
        const std::size_t unit = utf16_position(text, b);
        ASSERT_EQ(index.utf16_position(b), unit) << "byte " << b;
        ASSERT_EQ(index.byte_offset(unit), b) << "unit " << unit;
        const line_column expected = counted(text, b);
        ASSERT_EQ(index.line_column_of(b), expected) << "byte " << b;
        ASSERT_EQ(walker.advance_to(b), expected) << "byte " << b;
    }
    // The batch form is checked on the boundaries from the 101st onward, so it does not start at
    // the text's beginning; the output span has one slot for each boundary given.
    std::vector<std::size_t> positions(boundaries.size() - 100);
    index.utf16_positions(std::span(boundaries).subspan(100), positions);
    for (std::size_t k = 0; k < positions.size(); ++k)
        ASSERT_EQ(positions[k], utf16_position(text, boundaries[k + 100]));
}

TEST_F(TextIndex, PlacesOutsideTheText) {
    const std::size_t units = utf16_length(text);
    // Out-of-range lookups clamp: units past the end map to the byte length, and bytes past the
    // end map to the unit length.
    EXPECT_EQ(index.byte_offset(units + 5), text.size());
    EXPECT_EQ(index.utf16_position(text.size() + 5), units);
    // The second unit of a surrogate pair stands for the emoji's first byte.
    const text_index small("a😀b");
    EXPECT_EQ(small.byte_offset(2), 1u);
    // Unit 3 is the b, which comes after the emoji's four bytes, at byte 5.
    EXPECT_EQ(small.byte_offset(3), 5u);
    // An empty text, or an index built with no text, clamps every lookup to 0.
    EXPECT_EQ(text_index("").byte_offset(3), 0u);
    EXPECT_EQ(text_index().utf16_position(3), 0u);
}

}  // namespace
}  // namespace kestrune::search
