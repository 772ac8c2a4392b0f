// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A large UTF-16 text is converted in two halves on two threads: wherever the middle falls
// (inside a CR LF, a surrogate pair, a run of CRs), the snapshot holds what one pass gives.
#include <document/text_document.h>
#include <document/utf16_text.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kestrune::document {
namespace {

struct middle_case {
    const char* name;
    std::u16string around;  ///< placed so that the middle of the text falls inside it
    std::size_t before;     ///< units of `around` before the middle
};

class Halves : public testing::TestWithParam<middle_case> {};

TEST_P(Halves, MeetWhereOnePassWouldGiveTheSame) {
    const middle_case& c = GetParam();
    const std::size_t size = 3u << 20;  // large enough to be split
    std::u16string text(size, u'a');
    for (std::size_t i = 100; i < size; i += 97) text[i] = u'\n';
    text.replace(size / 2 - c.before, c.around.size(), c.around);
    const std::string expected = utf8_from_utf16(text);
    const text_snapshot s = text_snapshot::from_utf16(text);
    ASSERT_EQ(s.size(), expected.size());
    EXPECT_TRUE(s.text() == expected);
    EXPECT_EQ(s.line_count(),
              static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')) + 1);
    std::size_t units = 0;  // one per character, two past U+FFFF
    for (const char byte : expected) {
        const auto b = static_cast<unsigned char>(byte);
        units += (b & 0xC0) == 0x80 ? 0 : b >= 0xF0 ? 2 : 1;
    }
    EXPECT_EQ(s.utf16_size(), units);
}

INSTANTIATE_TEST_SUITE_P(Middles, Halves,
                         testing::Values(middle_case{"CR_LF", u"\r\n", 1},
                                         middle_case{"surrogate_pair", u"\xD83D\xDE00", 1},
                                         middle_case{"CRs_then_LF", u"\r\r\r\n", 2},
                                         middle_case{"lone_high_surrogate", u"\xD83Dz", 1},
                                         middle_case{"CJK", u"中文中文", 2}),
                         [](const testing::TestParamInfo<middle_case>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace kestrune::document
