// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen-bytes-at-a-time passes over a file's text against plain byte-by-byte ones, with
// stops, bad bytes and characters placed across the blocks and stretches they work in.
#include <files/text_decoding.h>
#include <files/text_file.h>
#include <files/text_scan.h>
#include <gtest/gtest.h>
#include <text/text_positions.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using namespace std::string_literals;
using kestrune::files::detail::count_line_breaks;
using kestrune::files::detail::scan_text;

/// 中 (3 bytes) in a 6-byte pattern: some character straddles every block and stretch edge.
std::string long_text() {
    std::string text;
    while (text.size() < 140000) text += "ab中c";
    return text;
}

TEST(ScanText, FindsTheStopAndChecksOnlyTheBytesBeforeIt) {
    const std::string base = long_text();
    for (const std::size_t at :
         {0, 1, 15, 16, 17, 63, 64, 65534, 65535, 65536, 65537, 131071, 131072, 139999}) {
        for (const char put : {'\0', '\x1A', '\xFF'}) {
            std::string text = base;
            text[at] = put;
            for (const bool bad_after : {false, true}) {
                if (bad_after) text[text.size() - 2] = '\xC0';
                const std::size_t stop = text.find_first_of("\0\x1A"s);
                const bool valid = kestrune::text::is_valid_utf8(
                    std::string_view(text).substr(0, std::min(stop, text.size())));
                const auto scanned = scan_text(text);
                EXPECT_EQ(scanned.stop, stop) << "at " << at;
                EXPECT_EQ(scanned.valid_utf8, valid) << "at " << at << " byte " << int(put);
            }
        }
    }
    EXPECT_TRUE(scan_text(base).valid_utf8);
    EXPECT_EQ(scan_text(base).stop, std::string_view::npos);
}

TEST(TextScanner, ScansBytesArrivingInStepsAsAllAtOnce) {
    // Steps of every size up to a character and beyond, so that steps end inside characters
    // of each length; a stop and a bad byte late in the text, or none.
    std::string base;
    while (base.size() < 70000)
        base +=
            "ab\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"
            "c";
    for (const std::string& put : {""s, "\0"s, "\x1a"s, "\xff"s, "\xc0\x80"s, "\xe4\xb8"s}) {
        std::string text = base;
        text.replace(66001, put.size(), put);
        const auto whole = scan_text(text);
        for (const std::size_t step : {1, 2, 3, 4, 5, 7, 1000, 65536, 65537}) {
            kestrune::files::detail::text_scanner scanner;
            for (std::size_t have = step; have < text.size(); have += step)
                scanner.add(std::string_view(text).substr(0, have), false);
            scanner.add(text, true);
            EXPECT_EQ(scanner.result().stop, whole.stop) << step;
            EXPECT_EQ(scanner.result().valid_utf8, whole.valid_utf8)
                << "step " << step << " put " << testing::PrintToString(put);
        }
    }
    EXPECT_TRUE(scan_text(base).valid_utf8);
}

TEST(TextScanner, ReadingAFileScansItAsItIsRead) {
    // Characters straddle the 1 MiB steps the file is read in.
    std::string text;
    while (text.size() < (std::size_t{3} << 20)) text += "ab\xe4\xb8\xad\xf0\x9f\x98\x80";
    const auto path = std::filesystem::temp_directory_path() / "kestrune_scanned_while_read.txt";
    for (const bool cut : {false, true}) {
        if (cut) text[(std::size_t{2} << 20) + 1] = '\x1a';
        std::ofstream(path, std::ios::binary) << text;
        const auto file = kestrune::files::read_file_bytes(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file.scanned.stop, scan_text(text).stop);
        EXPECT_EQ(file.scanned.valid_utf8, scan_text(text).valid_utf8);
        const auto decoded = kestrune::files::decode_owned_bytes(std::string(file.bytes));
        EXPECT_EQ(decoded.encoding, "UTF-8");
        EXPECT_EQ(decoded.cut.has_value(), cut);
    }
    std::filesystem::remove(path);
}

/// The text box's line breaks turned into LF one byte at a time.
std::string plain_line_breaks(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r') {
            i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            out += '\n';
        } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0 ||
                   text.compare(i, 3, "\xEF\xB7\x90") == 0 ||
                   text.compare(i, 3, "\xEF\xB7\x91") == 0) {
            i += 3;
            out += '\n';
        } else {
            out += text[i++];
        }
    }
    return out;
}

TEST(ScanText, LineBreaksAgreeWithAPlainPassOverRandomTexts) {
    // Near misses too: “ (E2 80 9C), a BOM (EF BB BF) and cut-off sequences.
    static constexpr const char* pieces[] = {"\r",           "\n",           "a",
                                             "中",           "\xE2\x80\xA9", "\xE2\x80\x9C",
                                             "\xEF\xB7\x90", "\xEF\xB7\x91", "\xEF\xBB\xBF",
                                             "\xE2\x80",     "\xEF"};
    std::mt19937 random(2026);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t length = random() % 60;
        for (std::size_t i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
        std::size_t plain_breaks = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            plain_breaks += text[i] == '\n' ||
                            (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        EXPECT_EQ(count_line_breaks(text), plain_breaks) << testing::PrintToString(text);
        std::string turned = text;
        kestrune::files::to_text_box_line_breaks(turned);
        EXPECT_EQ(turned, plain_line_breaks(text)) << testing::PrintToString(text);
    }
}

TEST(DecodeText, SaysWhenTheTextIsKnownWellFormed) {
    EXPECT_TRUE(kestrune::files::decode_text("中文").well_formed);
    EXPECT_TRUE(kestrune::files::decode_text("\xD6\xD0\xCE\xC4").well_formed);  // converted
    // A byte order mark saying UTF-8 is believed without a check.
    EXPECT_FALSE(kestrune::files::decode_text("\xEF\xBB\xBF"
                                              "a\xFF")
                     .well_formed);
}

}  // namespace
