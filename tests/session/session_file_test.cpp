// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <session/session_file.h>

#include <algorithm>
#include <string>

namespace kestrune::session {
namespace {

using namespace std::string_literals;

// Builds a session whose pattern, text and history hold newlines, CJK and an emoji, so a round
// trip only works if records are read by their byte lengths and not split at line ends; the
// pattern is 12 bytes (5 ASCII, the newline, 6 for the two CJK characters), which the damaged rows
// below replace as "pattern 12", and the flags are written as "options 010".
session_data full_session() {
    session_data data;
    data.pattern = "(\\d+)\n中文";
    data.instant_run = false;
    data.multi_line = true;
    data.case_sensitive = false;
    // The text's "history 3" is followed by the emoji and not by "x\ny", so the damaged rows that
    // look for "history 3\nx\ny" land on the real history record.
    data.text = "line one\nend\nhistory 3\n😀";  // record names inside a text are just text
    // The "x\ny" entry spans two lines, so its line in the file is not a whole history entry; the
    // record is written as "history 3", three entries.
    data.history = {"a+", "中+", "x\ny"};
    return data;
}

TEST(SessionFile, WhatIsWrittenReadsBackTheSame) {
    // Both a fully set session and a default one must survive a write and a read unchanged.
    for (session_data data : {full_session(), session_data{}}) {
        EXPECT_EQ(read_session(write_session(data)), data);
    }
    // A session backed by a file keeps the path with an empty text, and the path's CJK bytes come
    // back as written.
    session_data from_file = full_session();
    from_file.text.clear();
    from_file.text_file = "/home/user/大文件.txt";
    EXPECT_EQ(read_session(write_session(from_file)), from_file);

    // One byte over max_text_bytes: the text is not written, and the reader reports it through
    // text_left_out with an empty text rather than failing.
    session_data left_out;
    left_out.text = std::string(max_text_bytes + 1, 'a');
    const std::optional<session_data> read = read_session(write_session(left_out));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->text_left_out);
    EXPECT_TRUE(read->text.empty());
}

TEST(SessionFile, TheFileLooksAsDocumented) {
    // Default flags are written as "options 111"; each record is its name, its byte length, then
    // the bytes and a newline, with history giving its entry count, and "end" closing the file.
    session_data data;
    data.pattern = "a";
    data.text = "ab";
    data.history = {"a"};
    EXPECT_EQ(write_session(data),
              "kestrune-session 1\noptions 111\npattern 1\na\ntext 2\nab\nhistory 1\na\nend\n");
}

// The workbench's size and splitter places come back; a file written before layouts were kept
// still loads, in the compact layout.
TEST(SessionFile, LayoutReadsBackAndOlderFilesLoadCompact) {
    session_data data = full_session();
    // The layout record is the kind, width, height, a 0/1 flag, then two comma-separated lists, as
    // the find below checks.
    data.layout = {true, 1200, 800, true, {120, 400}, {600, 300, 280}};
    EXPECT_EQ(read_session(write_session(data)), data);
    EXPECT_NE(write_session(data).find("\nlayout workbench 1200 800 1 120,400 600,300,280\nend\n"),
              std::string::npos);
    // A compact layout with empty lists still keeps its size through a round trip.
    data.layout = {false, 900, 600, false, {}, {}};  // back to compact, the size kept
    EXPECT_EQ(read_session(write_session(data)), data);

    // A file with no layout record reads as a default window_layout and writes back byte for byte,
    // so the default layout adds no record when written.
    const std::string older = "kestrune-session 1\noptions 101\npattern 1\na\ntext 2\nab\nend\n";
    const std::optional<session_data> read = read_session(older);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->layout, window_layout{});
    EXPECT_EQ(write_session(*read), older);  // and writes back as it was
}

// The test cases come back as they were written; older files load without any.
TEST(SessionFile, TestCasesReadBackAfterTheRecentFiles) {
    session_data data = full_session();
    data.recent_files = {"/tmp/a.txt"};
    // The JSON holds a newline and a CJK character, so the cases record depends on its byte
    // length.
    data.test_cases = "{\"format\": \"kestrune-cases\",\n\"cases\": [\"中\"]}\n";
    const std::string bytes = write_session(data);
    // "recent 10" is the byte length of "/tmp/a.txt"; the cases record follows the recent one and
    // comes just before "end".
    EXPECT_TRUE(bytes.ends_with("\nrecent 10\n/tmp/a.txt\ncases " +
                                std::to_string(data.test_cases.size()) + "\n" + data.test_cases +
                                "\nend\n"))
        << bytes;
    EXPECT_EQ(read_session(bytes), data);
    // One byte over max_test_cases_bytes: the cases are dropped on the way through and read back
    // empty, and the file as a whole still loads.
    data.test_cases = std::string(max_test_cases_bytes + 1, 'x');  // too large: not kept
    EXPECT_EQ(read_session(write_session(data))->test_cases, "");
}

// The open button's recent files come back newest first, each once, at most ten.
TEST(SessionFile, RecentFilesReadBackNewestFirstEachOnce) {
    std::vector<std::string> files;
    // Twelve paths, newest first: f11 down to f2, with f1 and f0 pushed out.
    for (int i = 0; i < 12; ++i) remember_file(files, "/tmp/f" + std::to_string(i) + ".txt");
    // Remembering f5 again moves it to the front instead of adding a second copy, giving f5, f11,
    // f10 and so on, with f2 last.
    remember_file(files, "/tmp/f5.txt");
    // Neither the empty path nor the one holding a NUL is kept; the s suffix keeps the NUL inside
    // the string, since a plain literal would end at it.
    remember_file(files, "");
    remember_file(files, "bad\0path"s);
    ASSERT_EQ(files.size(), max_recent_files);
    EXPECT_EQ(files.front(), "/tmp/f5.txt");
    EXPECT_EQ(files[1], "/tmp/f11.txt");
    EXPECT_EQ(std::count(files.begin(), files.end(), "/tmp/f5.txt"), 1);

    session_data data = full_session();
    data.layout = {true, 1200, 800, false, {120, 400}, {600, 300, 280}};
    data.recent_files = files;
    EXPECT_EQ(read_session(write_session(data)), data);
    // "recent 11" is the byte length of "/tmp/f5.txt", the newest path.
    EXPECT_NE(write_session(data).find("\nrecent 11\n/tmp/f5.txt\n"), std::string::npos);
}

TEST(SessionFile, HistoryKeepsTwentyDistinctPatternsNewestFirst) {
    std::vector<std::string> history;
    // Twenty-five patterns p0 to p24; only the newest max_history stay, p24 down to p5.
    for (int i = 0; i < 25; ++i)
        remember_pattern(history, std::string("p").append(std::to_string(i)));
    // p20 moves to the front and the list keeps its size: p20, p24, p23, p22, p21, p19 down to p5.
    remember_pattern(history, "p20");  // again: moves to the front, once
    // The empty pattern and a pattern one byte over max_history_pattern_bytes are both left out,
    // so the size and the back stay the same.
    remember_pattern(history, "");
    remember_pattern(history, std::string(max_history_pattern_bytes + 1, 'x'));
    ASSERT_EQ(history.size(), max_history);
    EXPECT_EQ(history.front(), "p20");
    EXPECT_EQ(history[1], "p24");
    EXPECT_EQ(history.back(), "p5");
    EXPECT_EQ(std::count(history.begin(), history.end(), "p20"), 1);
}

struct damaged_row {
    const char* name;
    std::string bytes;
};

// Prints only the row's name, so a failing row shows as its name and not as its raw bytes.
std::ostream& operator<<(std::ostream& out, const damaged_row& row) {
    return out << row.name;
}

class DamagedSession : public testing::TestWithParam<damaged_row> {};

// Each of these is ignored as a whole: no half-read session, no crash, no huge allocation.
TEST_P(DamagedSession, IsIgnored) {
    EXPECT_FALSE(read_session(GetParam().bytes));
}

// Most damaged rows below are edits of these bytes.
const std::string good = write_session(full_session());

// The layout, recent and cases rows need a file that already has a layout record to edit around.
const std::string with_layout = [] {
    session_data data = full_session();
    data.layout = {true, 1200, 800, false, {120, 400}, {600, 300, 280}};
    return write_session(data);
}();

// Only the first occurrence of from is replaced; if from is absent, find gives npos and replace
// throws std::out_of_range, so a row whose anchor no longer exists fails while the table is being
// built.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Each row has to make the whole read fail: a cut inside a record's bytes (the +2 in cut_in_a_text
// stops partway through the 3-byte first CJK character), a wrong length, a bad number form,
// invalid UTF-8, repeated or empty lists, records out of order or given twice, and a file too
// large.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSession,
    testing::Values(
        damaged_row{"empty", ""}, damaged_row{"other_file", "[General]\npattern=a\n"},
        damaged_row{"newer_version", replaced(good, "session 1", "session 2")},
        damaged_row{"cut_in_the_header", good.substr(0, 10)},
        damaged_row{"cut_in_a_text", good.substr(0, good.find("中文") + 2)},
        damaged_row{"cut_before_the_end", good.substr(0, good.size() - 4)},
        damaged_row{"bytes_after_the_end", good + "x"},
        damaged_row{"option_not_a_digit", replaced(good, "options 010", "options 0x0")},
        damaged_row{"options_missing", replaced(good, "options 010\n", "")},
        damaged_row{"length_too_long", replaced(good, "pattern 12", "pattern 99")},
        damaged_row{"length_too_short", replaced(good, "pattern 12", "pattern 11")},
        damaged_row{"length_huge", replaced(good, "pattern 12", "pattern 999999999")},
        damaged_row{"length_too_many_digits",
                    replaced(good, "pattern 12", "pattern 0000000000012")},
        damaged_row{"length_leading_zero", replaced(good, "pattern 12", "pattern 012")},
        damaged_row{"length_negative", replaced(good, "pattern 12", "pattern -12")},
        damaged_row{"length_missing", replaced(good, "pattern 12", "pattern ")},
        damaged_row{"unknown_record", replaced(good, "text ", "txet ")},
        damaged_row{"no_text_record", "kestrune-session 1\noptions 111\npattern 1\na\nend\n"},
        damaged_row{"text_not_utf8", replaced(good, "line one", "line\xff\xfeone")},
        damaged_row{"pattern_not_utf8", replaced(good, "中文", "\xe4\xb8\xad\xe6")},
        damaged_row{"history_repeated", replaced(good, "history 3\nx\ny", "history 2\na+")},
        damaged_row{"history_empty", replaced(good, "history 3\nx\ny", "history 0\n")},
        damaged_row{"file_with_nul",
                    "kestrune-session 1\noptions 111\npattern 1\na\nfile 3\na\0b\nend\n"s},
        damaged_row{"too_large", good + std::string(max_file_bytes, ' ')},
        damaged_row{"layout_unknown_kind", replaced(with_layout, "workbench", "bench")},
        damaged_row{"layout_huge_size", replaced(with_layout, "1200 800", "1200 9999999")},
        damaged_row{"layout_negative", replaced(with_layout, "1200 800", "-1200 800")},
        damaged_row{"layout_leading_zero", replaced(with_layout, "1200 800", "01200 800")},
        damaged_row{"layout_cut", replaced(with_layout, " 600,300,280", "")},
        damaged_row{"layout_empty_part", replaced(with_layout, "600,300,280", "600,,280")},
        damaged_row{"layout_too_many_parts",
                    replaced(with_layout, "600,300,280", "1,2,3,4,5,6,7,8,9")},
        damaged_row{"layout_before_history",
                    replaced(with_layout, "history 2\na+", "layout compact 0 0 0\nhistory 2\na+")},
        damaged_row{"recent_twice",
                    replaced(with_layout, "\nend\n", "\nrecent 2\n/a\nrecent 2\n/a\nend\n")},
        damaged_row{"recent_empty", replaced(with_layout, "\nend\n", "\nrecent 0\n\nend\n")},
        damaged_row{"recent_before_layout",
                    replaced(with_layout, "\nlayout ", "\nrecent 2\n/a\nlayout ")},
        damaged_row{"cases_empty", replaced(with_layout, "\nend\n", "\ncases 0\n\nend\n")},
        damaged_row{"cases_not_utf8", replaced(with_layout, "\nend\n", "\ncases 1\n\xff\nend\n")},
        damaged_row{"cases_twice",
                    replaced(with_layout, "\nend\n", "\ncases 1\n{\ncases 1\n{\nend\n")},
        damaged_row{"cases_cut", replaced(with_layout, "\nend\n", "\ncases 9\n{}\nend\n")},
        damaged_row{"cases_before_recent",
                    replaced(with_layout, "\nend\n", "\ncases 1\n{\nrecent 2\n/a\nend\n")},
        damaged_row{"layout_twice",
                    replaced(with_layout, "\nend\n", "\nlayout compact 0 0 0\nend\n")}),
    [](const testing::TestParamInfo<damaged_row>& info) { return std::string(info.param.name); });

}  // namespace

// The replace tab's format and toggle come back; files without them load with an empty format
// over all matches, and a format that is not UTF-8 makes the file unreadable as a whole.
TEST(SessionFile, ReplaceFormatReadsBackAndOlderFilesLoadWithout) {
    session_data data = full_session();
    for (const auto& [format, first_only] :
         {std::pair<std::string, bool>{"\\U$1\\E\n${2}x", false}, {"", true}, {"$&", true}}) {
        data.replace_format = format;
        data.replace_first_only = first_only;
        EXPECT_EQ(read_session(write_session(data)), data) << format;
    }
    data.replace_format = "中$1";
    data.replace_first_only = false;
    const std::string written = write_session(data);
    // "replace 5" is the byte length of "中$1": 3 bytes for the CJK character and 2 for "$1"; the
    // replace record comes last, just before "end".
    EXPECT_NE(written.find("\nreplace 5\n中$1\nend\n"), std::string::npos);
    // Cuts the file at the replace record and appends a 2-byte format that is not valid UTF-8; the
    // whole read must then fail.
    EXPECT_FALSE(
        read_session(written.substr(0, written.find("replace 5")) + "replace 2\n\xff$\nend\n"));

    const std::string older = "kestrune-session 1\noptions 101\npattern 1\na\ntext 2\nab\nend\n";
    const std::optional<session_data> read = read_session(older);
    ASSERT_TRUE(read);
    // A file without a replace record loads with an empty format and first_only false, and writes
    // back unchanged, so these defaults add no record when written.
    EXPECT_EQ(read->replace_format, "");
    EXPECT_FALSE(read->replace_first_only);
    EXPECT_EQ(write_session(*read), older);
}

}  // namespace kestrune::session
