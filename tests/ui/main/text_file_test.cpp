// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file's bytes and decoding them into the text box's UTF-8 text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "file_reading.h"
#include "opened_file_mode.h"
#include "text_decoding.h"

namespace {

using kestrune::ui::decode_text_bytes;
using kestrune::ui::read_file_bytes;
using namespace std::string_literals;

// One decoding row: name becomes the test's name suffix, bytes is the file content given to
// decode_text_bytes, and text is the UTF-8 it must give back.
struct decoding_case {
    const char* name;
    std::string bytes;
    std::string text;
};

// Holds no state of its own; each instantiated row runs GivesUtf8 once.
class DecodeTextBytes : public testing::TestWithParam<decoding_case> {};

// EXPECT_EQ on std::string compares every byte, embedded and trailing ones included. The two rows
// that end on an incomplete tail (odd UTF-16 length, lone lead byte) expect that tail turned into
// the same three-byte sequence rather than dropped.
TEST_P(DecodeTextBytes, GivesUtf8) {
    EXPECT_EQ(decode_text_bytes(GetParam().bytes), GetParam().text);
}

// Plain ASCII and UTF-8 without a mark pass through unchanged, CRLF included. A UTF-8 byte order
// mark is dropped, and alone it gives empty text. UTF-16 in either byte order is known by its
// mark, and other bytes are read as GBK or GB18030. A NUL or SUB byte ends the text in every
// encoding. Literals holding NUL need the s suffix, or the std::string would stop at the first
// zero. A literal is split before a hex digit, so that \xFE followed by a is not read as one
// longer escape.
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

// Each test gets its own folder, named by process id and test name, so separate test processes and
// successive tests do not share files. Every test writes through write, always to file.txt.
class ReadFileBytes : public testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("kestrune-read-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    // Owner permissions go back on file.txt before the folder is removed, because some tests strip
    // them. The error_code overloads keep a missing file or a failed removal from throwing during
    // teardown.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(m_dir / "file.txt", std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::filesystem::path write(const std::string& bytes) {
        const auto path = m_dir / "file.txt";
        // The temporary stream is destroyed, and so flushed and closed, at the end of this
        // statement, before the path is returned. Binary mode keeps CR and LF bytes exactly as
        // written.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path m_dir;
};

TEST_F(ReadFileBytes, ReadsEveryByte) {
    std::string bytes(200'000, '\0');
    // Multiplying by 7, which shares no factor with 256, makes the low byte run through all 256
    // values, NUL and CR included. For example, i = 37 gives 259, which is stored as 3.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    const auto file = read_file_bytes(write(bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file.bytes, bytes);
}

TEST_F(ReadFileBytes, OpensForReadingOnly) {
    const auto path = write("read only");
    // The file becomes owner-read-only, so for a non-root user any open that asked for write
    // access would fail here.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // mode is set up before the read and queried after it, so it sees the access mode that
    // read_file_bytes opened the file with.
    const kestrune::ui::test::opened_file_mode mode;
    const auto file = read_file_bytes(path);
    ASSERT_TRUE(file) << file.error.message();
    EXPECT_EQ(file.bytes, "read only");
    // Root may open a read-only file for writing too; the descriptor's own mode tells.
    EXPECT_EQ(mode.get(), O_RDONLY);
}

TEST_F(ReadFileBytes, ReportsWhyItFailed) {
    const auto missing = read_file_bytes(m_dir / "missing.txt");
    EXPECT_FALSE(missing);
    // A failed read reports the system error code and leaves bytes empty.
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(missing.bytes.empty());

    // Reading a directory must fail with its own error rather than yield empty bytes.
    const auto folder = read_file_bytes(m_dir);
    EXPECT_FALSE(folder);
    EXPECT_EQ(folder.error, std::errc::is_a_directory);
}

TEST_F(ReadFileBytes, ReportsAFileWithoutReadPermission) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto path = write("secret");
    // With no permission bits at all, opening fails for any non-root user.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const auto file = read_file_bytes(path);
    EXPECT_FALSE(file);
    EXPECT_EQ(file.error, std::errc::permission_denied);
}

}  // namespace
