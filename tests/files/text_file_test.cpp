// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file's bytes and decoding them into the text box's UTF-8 text.
#include <files/file_reading.h>
#include <files/text_decoding.h>
#include <files/text_file.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "opened_file_mode.h"

namespace {

using kestrune::files::decode_text_bytes;
using kestrune::files::read_file_bytes;
using namespace std::string_literals;

// name becomes the suffix of the test's name; bytes are the file's contents and text the UTF-8 it
// must decode to.
struct decoding_case {
    const char* name;
    std::string bytes;
    std::string text;
};

class DecodeTextBytes : public testing::TestWithParam<decoding_case> {};

TEST_P(DecodeTextBytes, GivesUtf8) {
    EXPECT_EQ(decode_text_bytes(GetParam().bytes), GetParam().text);
}

// A byte order mark is dropped and UTF-16 with a mark is decoded to UTF-8; a NUL or a 0x1A byte,
// or such a code unit in UTF-16, ends the text there. A trailing odd byte in UTF-16, or a lead
// byte with nothing after it, becomes one U+FFFD replacement. Nothing after a cut reaches the
// text, not even bytes that are not valid. Multi-byte text that is not UTF-8 is read as GBK or
// GB18030 under the same cut rules, and no bytes give no text.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeTextBytes,
    testing::Values(decoding_case{"ascii", "abc\r\ndef", "abc\r\ndef"},
                    decoding_case{"utf8", "中文 ok", "中文 ok"},
                    decoding_case{"utf8_bom", "\xEF\xBB\xBF中", "中"},
                    decoding_case{"utf8_bom_only", "\xEF\xBB\xBF", ""},
                    decoding_case{"utf16le_bom",
                                  "\xFF\xFE"
                                  "a\0-N=\xD8\0\xDE"s,
                                  "a中😀"},
                    decoding_case{"utf16be_bom", "\xFE\xFF\0a\x4E\x2D"s, "a中"},
                    decoding_case{"utf16_nul_cut",
                                  "\xFF\xFE"
                                  "a\0\0\0b\0"s,
                                  "a"},
                    decoding_case{"utf16_sub_cut",
                                  "\xFF\xFE"
                                  "a\0\x1A\0b\0"s,
                                  "a"},
                    decoding_case{"utf16_odd_length",
                                  "\xFF\xFE"
                                  "a\0b"s,
                                  "a\xEF\xBF\xBD"},
                    decoding_case{"gbk",
                                  "\xD6\xD0\xCE\xC4"
                                  "abc",
                                  "中文abc"},
                    decoding_case{"gb18030_four_bytes", "\x81\x30\x81\x30", "\xC2\x80"},
                    decoding_case{"gbk_nul_cut", "\xD6\xD0\0\xCE\xC4"s, "中"},
                    decoding_case{"gbk_sub_cut", "\xD6\xD0\x1A\xCE\xC4"s, "中"},
                    decoding_case{"nul_cut", "abc\0def"s, "abc"},
                    decoding_case{"sub_cut",
                                  "abc\x1A"
                                  "def",
                                  "abc"},
                    decoding_case{"cut_before_invalid_tail", "中\0\xFF\xFE\xFD"s, "中"},
                    decoding_case{"lone_lead_byte_at_end", "ab\xD6", "ab\xEF\xBF\xBD"},
                    decoding_case{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Which encoding a file is read in: a byte order mark decides, valid UTF-8 is UTF-8, else the
// detector chooses; where it is unsure (short texts), GB18030 stands in.
struct encoding_case {
    // encoding is the name the decoder reports; detected tells whether the detector chose it,
    // rather than a mark, valid UTF-8 or the GB18030 fallback.
    const char* name;
    std::string bytes;
    std::string text;
    std::string encoding;
    bool detected;
};

class DecodeText : public testing::TestWithParam<encoding_case> {};

TEST_P(DecodeText, ChoosesTheEncoding) {
    const auto decoded = kestrune::files::decode_text(GetParam().bytes);
    // decoded converts to true on success; otherwise its error is printed.
    EXPECT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.text, GetParam().text);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
    EXPECT_EQ(decoded.detected, GetParam().detected);
    // None of these texts holds a cutting byte or looks binary.
    EXPECT_FALSE(decoded.cut);
    EXPECT_FALSE(decoded.looks_binary);

    // Handing the bytes over (UTF-8 then becomes the text without a copy) reads the same.
    const auto taken = kestrune::files::decode_owned_bytes(std::string(GetParam().bytes));
    EXPECT_EQ(taken.text, GetParam().text);
    EXPECT_EQ(taken.encoding, GetParam().encoding);
    EXPECT_EQ(taken.detected, GetParam().detected);
}

// UTF-16 without a mark is left to the detector, so those two cases are detected while the marked
// ones are not.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeText,
    testing::Values(
        encoding_case{"utf8", "中文 ok", "中文 ok", "UTF-8", false},
        encoding_case{"utf8_bom", "\xEF\xBB\xBF中", "中", "UTF-8", false},
        encoding_case{"utf16le_bom",
                      "\xFF\xFE"
                      "a\0-N"s,
                      "a中", "UTF-16LE", false},
        encoding_case{"utf16be_bom", "\xFE\xFF\0a\x4E\x2D"s, "a中", "UTF-16BE", false},
        encoding_case{
            "utf16le_no_bom",
            "\x48\x00\x65\x00\x6C\x00\x6C\x00\x6F\x00\x20\x00\x77\x00\x6F\x00\x72\x00\x6C\x00\x64\x00\x2C\x00\x20\x00\x74\x00\x68\x00\x69\x00\x73\x00\x20\x00\x69\x00\x73\x00\x20\x00\x55\x00\x54\x00\x46\x00\x2D\x00\x31\x00\x36\x00\x20\x00\x74\x00\x65\x00\x78\x00\x74\x00\x2E\x00\x0A\x00"s,
            "Hello world, this is UTF-16 text.\n", "UTF-16LE", true},
        encoding_case{
            "utf16be_no_bom",
            "\x00\x48\x00\x65\x00\x6C\x00\x6C\x00\x6F\x00\x20\x00\x77\x00\x6F\x00\x72\x00\x6C\x00\x64\x00\x2C\x00\x20\x00\x74\x00\x68\x00\x69\x00\x73\x00\x20\x00\x69\x00\x73\x00\x20\x00\x55\x00\x54\x00\x46\x00\x2D\x00\x31\x00\x36\x00\x20\x00\x74\x00\x65\x00\x78\x00\x74\x00\x2E\x00\x0A"s,
            "Hello world, this is UTF-16 text.\n", "UTF-16BE", true},
        encoding_case{
            "gbk_sentence",
            "\xD5\xFD\xD4\xF2\xB1\xED\xB4\xEF\xCA\xBD\xD3\xC3\xD3\xDA\xC6\xA5\xC5\xE4\xCE\xC4\xB1\xBE\xD6\xD0\xB5\xC4\xC4\xA3\xCA\xBD\xA1\xA3\xCE\xD2\xC3\xC7\xD4\xDA\xB6\xFE\xA9\x96\xB6\xFE\xCB\xC4\xC4\xEA\xCE\xE5\xD4\xC2\xCA\xAE\xC6\xDF\xC8\xD5\xB7\xA2\xBB\xF5\xA1\xA3"s,
            "正则表达式用于匹配文本中的模式。我们在二〇二四年五月十七日发货。", "GB18030", true},
        encoding_case{
            "big5",
            "\xA5\xBF\xAB\x68\xAA\xED\xB9\x46\xA6\xA1\xA5\xCE\xA9\xF3\xA4\xC7\xB0\x74\xA4\xE5\xA5\xBB\xA4\xA4\xAA\xBA\xBC\xD2\xA6\xA1\xA1\x43\xA7\xDA\xAD\xCC\xA6\x62\xA4\xAD\xA4\xEB\xA4\x51\xA4\x43\xA4\xE9\xB5\x6F\xB3\x66\xA1\x43"s,
            "正則表達式用於匹配文本中的模式。我們在五月十七日發貨。", "Big5", true},
        encoding_case{
            "shift_jis",
            "\x90\xB3\x8B\x4B\x95\x5C\x8C\xBB\x82\xCD\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xCC\x83\x70\x83\x5E\x81\x5B\x83\x93\x82\xC9\x88\xEA\x92\x76\x82\xB3\x82\xB9\x82\xE9\x82\xBD\x82\xDF\x82\xC9\x8E\x67\x97\x70\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81\x42"s,
            "正規表現はテキストのパターンに一致させるために使用されます。", "Shift_JIS", true},
        encoding_case{
            "euc_kr",
            "\xC1\xA4\xB1\xD4\x20\xC7\xA5\xC7\xF6\xBD\xC4\xC0\xBA\x20\xC5\xD8\xBD\xBA\xC6\xAE\xC0\xC7\x20\xC6\xD0\xC5\xCF\xC0\xBB\x20\xC0\xCF\xC4\xA1\xBD\xC3\xC5\xB0\xB4\xC2\x20\xB5\xA5\x20\xBB\xE7\xBF\xEB\xB5\xCB\xB4\xCF\xB4\xD9\x2E"s,
            "정규 표현식은 텍스트의 패턴을 일치시키는 데 사용됩니다.", "EUC-KR", true},
        encoding_case{
            "latin1",
            "\x63\x61\x66\xE9\x20\x6E\x61\xEF\x76\x65\x20\x72\xE9\x73\x75\x6D\xE9\x2C\x20\xFC\x62\x65\x72\x20\x64\x69\x65\x20\x53\x74\x72\x61\xDF\x65\x2C\x20\xE0\x20\x6C\x61\x20\x66\x72\x61\x6E\xE7\x61\x69\x73\x65\x2E\x0A"s,
            "café naïve résumé, über die Straße, à la française.\n", "ISO-8859-1", true},
        encoding_case{
            "windows1252",
            "\x93\x53\x6D\x61\x72\x74\x20\x71\x75\x6F\x74\x65\x73\x94\x20\x96\x20\x64\x61\x73\x68\x65\x73\x20\x97\x20\x61\x6E\x64\x20\x74\x68\x65\x20\x65\x75\x72\x6F\x20\x80\x20\x73\x69\x67\x6E\x2C\x20\x63\x61\x66\xE9\x2E\x0A"s,
            "“Smart quotes” – dashes — and the euro € sign, café.\n", "windows-1252", true},
        // Too short for the detector to be sure: GB18030 stands in, right for "中文"…
        encoding_case{"gbk_two_characters", "\xD6\xD0\xCE\xC4", "中文", "GB18030", false},
        // …and wrong for a Latin-1 word, whose last byte then shows as a replacement.
        encoding_case{"latin1_one_word", "caf\xE9", "caf\xEF\xBF\xBD", "GB18030", false}),
    [](const auto& info) { return std::string(info.param.name); });

// 19 is the NUL's byte offset ("one" 3, CR LF 2, "two" 3, CR 1, "three" 5, LF 1, "four" 4); 4 is
// its line, since CR LF, a lone CR and LF each end one line; 11 bytes run from it to the end (the
// NUL and "rest of it"); the cutting byte comes last. The text keeps its line breaks unchanged.
TEST(DecodeText, SaysWhereTheTextWasCut) {
    const auto utf8 = kestrune::files::decode_text("one\r\ntwo\rthree\nfour\0rest of it"s);
    ASSERT_TRUE(utf8.cut);
    EXPECT_EQ(utf8.text, "one\r\ntwo\rthree\nfour");
    EXPECT_EQ(*utf8.cut, (kestrune::files::text_cut{19, 4, 11, '\0'}));

    const auto utf16 = kestrune::files::decode_text(
        "\xFF\xFE"
        "a\0\n\0b\0\x1A\0c\0"s);
    ASSERT_TRUE(utf16.cut);
    EXPECT_EQ(utf16.text, "a\nb");
    EXPECT_EQ(*utf16.cut, (kestrune::files::text_cut{8, 2, 4, '\x1A'}));

    // cut is empty when the text has no cutting byte.
    EXPECT_FALSE(kestrune::files::decode_text("no cut").cut);
}

// An executable's header followed by a run of NULs looks binary, while one NUL in text, which only
// cuts it, does not; nor does UTF-16 without a mark, whose every other byte is NUL.
TEST(DecodeText, ProgramsLookBinaryTextsWithOneNulDoNot) {
    std::string program =
        "\x7F"
        "ELF\x02\x01\x01"s +
        std::string(64, '\0') + "\x03\0>\0text";
    EXPECT_TRUE(kestrune::files::decode_text(program).looks_binary);
    EXPECT_FALSE(kestrune::files::decode_text("plain text\0with a NUL in it"s).looks_binary);
    const std::string utf16 = "H\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0!\0\n\0"s;
    EXPECT_FALSE(kestrune::files::decode_text(utf16).looks_binary);
}

// CR LF, a lone CR, LF and each of the two multi-byte sequences in the first text become one LF,
// the trailing CR included; the multi-byte sequence ending the second text and its other UTF-8
// stay as they are.
TEST(TextBoxLineBreaks, BecomeOneLfEach) {
    std::string text =
        "a\r\nb\rc\nd\xE2\x80\xA9"
        "e\xEF\xB7\x90"
        "f\r";
    kestrune::files::to_text_box_line_breaks(text);
    EXPECT_EQ(text, "a\nb\nc\nd\ne\nf\n");
    std::string plain = "nothing to change: 中文 \xE2\x80\xA8";
    const std::string before = plain;
    kestrune::files::to_text_box_line_breaks(plain);
    EXPECT_EQ(plain, before);
}

// Each test gets a directory named after the process and the test, so runs side by side do not
// share files.
class ReadFileBytes : public testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("kestrune-read-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    // Owner permissions come back first so a file made unreadable can be removed; errors are
    // ignored, as a test may have made no file.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(m_dir / "file.txt", std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(m_dir, ignored);
    }
    // Every call writes the same file.txt, replacing what was there, in binary mode so the bytes
    // go out unchanged.
    std::filesystem::path write(const std::string& bytes) {
        const auto path = m_dir / "file.txt";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path m_dir;
};

TEST_F(ReadFileBytes, ReadsEveryByte) {
    // Empty, one byte, and sizes around the 1 MiB steps the file is read in.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{200'000},
                                   std::size_t{1} << 20, (std::size_t{3} << 20) + 5}) {
        // Byte i is i*7 truncated to a char, so every byte value appears, NUL included, and a
        // chunk read twice or skipped would show as a mismatch.
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
        const auto file = read_file_bytes(write(bytes));
        ASSERT_TRUE(file) << size;
        EXPECT_EQ(file.bytes, bytes) << size;
    }
}

TEST_F(ReadFileBytes, ReadsAFileWhoseSizeIsNotKnown) {
    // The system says such files are empty; they are read to their end.
    const std::filesystem::path status = "/proc/self/maps";
    if (!std::filesystem::exists(status)) GTEST_SKIP() << "no /proc";
    const auto file = read_file_bytes(status);
    ASSERT_TRUE(file) << file.error.message();
    // The maps file holds more than 100 bytes, ends with a line break and has no NUL, so it was
    // read to its end although its reported size is zero.
    EXPECT_GT(file.bytes.size(), 100u);
    EXPECT_TRUE(file.bytes.ends_with('\n'));
    EXPECT_EQ(file.bytes.find('\0'), std::string::npos);
}

TEST_F(ReadFileBytes, OpensForReadingOnly) {
    // The observer in opened_file_mode records the mode read_file_bytes opened the file with.
    const auto path = write("read only");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const kestrune::files::test::opened_file_mode mode;
    const auto file = read_file_bytes(path);
    ASSERT_TRUE(file) << file.error.message();
    EXPECT_EQ(file.bytes, "read only");
    // Root may open a read-only file for writing too; the descriptor's own mode tells.
    EXPECT_EQ(mode.get(), O_RDONLY);
}

TEST_F(ReadFileBytes, ReportsWhyItFailed) {
    // A failed read reports its error as a std::error_code compared with std::errc values, and
    // leaves bytes empty.
    const auto missing = read_file_bytes(m_dir / "missing.txt");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(missing.bytes.empty());

    // Reading a directory fails with is_a_directory.
    const auto folder = read_file_bytes(m_dir);
    EXPECT_FALSE(folder);
    EXPECT_EQ(folder.error, std::errc::is_a_directory);
}

TEST_F(ReadFileBytes, ReportsAFileWithoutReadPermission) {
    // Root reads past permissions, so the check holds only for other users.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto path = write("secret");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const auto file = read_file_bytes(path);
    EXPECT_FALSE(file);
    EXPECT_EQ(file.error, std::errc::permission_denied);
}

}  // namespace
