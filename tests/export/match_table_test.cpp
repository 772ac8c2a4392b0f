// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <export/match_table.h>
#include <gtest/gtest.h>
#include <search/pattern.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::exporting {
namespace {

// Commas, quotes, a tab, a line break, CJK and an emoji; a group that takes no part, a group that
// matches empty, and an empty match at the end.
const std::string table_text_input = "a,\"b\";中\t😀!;\n;";
// Against table_text_input this gives four matches: bytes 0 to 5 with the quoted cell and its
// semicolon, bytes 6 to 15 where group 2 takes the "!", bytes 16 and 17 holding the line break and
// the last semicolon, and an empty match at byte 18, the end, where the cell matches empty and the
// optional parts take nothing.
const char* const table_pattern = "(?<cell>[^;!]*)(!)?;?";

// Every test over the shared input starts from these matches; a failed compile is reported with
// its message.
search::result_set table_results() {
    const search::compile_result compiled = search::pattern::compile(table_pattern);
    EXPECT_TRUE(compiled) << compiled.message;
    return compiled.compiled->search_all(table_text_input);
}

// name becomes the suffix of the instantiated test's name; expected is the whole output, byte for
// byte.
struct format_case {
    const char* name;
    table_format format;
    std::string expected;
};

class TableBytes : public testing::TestWithParam<format_case> {};

TEST_P(TableBytes, AreExactlyTheseBytes) {
    const search::result_set results = table_results();
    // Four rows, the last from the empty match at the end, so each format's expected text has
    // exactly four data rows.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(table_text(GetParam().format, table_text_input, results), GetParam().expected);
}

// Only CSV has a header, where a named group shows its name in parentheses; CSV ends rows with CR
// LF, TSV and JSON Lines with LF. Columns count characters: the second match starts at byte 6
// after six one-byte characters, column 7, and the third at byte 16 after eleven characters (the
// CJK and emoji count one each), column 12. A group that took no part is an empty unquoted field,
// or null in JSON, while an empty text is quoted. CSV leaves the field with only a tab unquoted;
// TSV quotes it.
INSTANTIATE_TEST_SUITE_P(
    Table, TableBytes,
    testing::Values(
        format_case{"Csv", table_format::csv,
                    "number,line,column,byte_offset,byte_length,text,group1(cell),group2\r\n"
                    "1,1,1,0,6,\"a,\"\"b\"\";\",\"a,\"\"b\"\"\",\r\n"
                    "2,1,7,6,10,中\t😀!;,中\t😀,!\r\n"
                    "3,1,12,16,2,\"\n;\",\"\n\",\r\n"
                    "4,2,2,18,0,\"\",\"\",\r\n"},
        format_case{"Tsv", table_format::tsv,
                    "1\t1\t1\t0\t6\t\"a,\"\"b\"\";\"\t\"a,\"\"b\"\"\"\t\n"
                    "2\t1\t7\t6\t10\t\"中\t😀!;\"\t\"中\t😀\"\t!\n"
                    "3\t1\t12\t16\t2\t\"\n;\"\t\"\n\"\t\n"
                    "4\t2\t2\t18\t0\t\"\"\t\"\"\t\n"},
        format_case{"JsonLines", table_format::jsonl,
                    "{\"number\":1,\"line\":1,\"column\":1,\"byte_offset\":0,\"byte_length\":6,"
                    "\"text\":\"a,\\\"b\\\";\",\"groups\":[\"a,\\\"b\\\"\",null]}\n"
                    "{\"number\":2,\"line\":1,\"column\":7,\"byte_offset\":6,\"byte_length\":10,"
                    "\"text\":\"中\\t😀!;\",\"groups\":[\"中\\t😀\",\"!\"]}\n"
                    "{\"number\":3,\"line\":1,\"column\":12,\"byte_offset\":16,\"byte_length\":2,"
                    "\"text\":\"\\n;\",\"groups\":[\"\\n\",null]}\n"
                    "{\"number\":4,\"line\":2,\"column\":2,\"byte_offset\":18,\"byte_length\":0,"
                    "\"text\":\"\",\"groups\":[\"\",null]}\n"}),
    [](const testing::TestParamInfo<format_case>& info) { return info.param.name; });

TEST(TableBytes, JsonEscapesControlCharactersAndBackslashes) {
    // (?s) lets the dot match any byte, so the one match covers the whole text.
    const search::compile_result compiled = search::pattern::compile("(?s).+");
    const std::string text = "\\\x01\x1f\b\f\r\"\x7f";
    const std::string line =
        table_text(table_format::jsonl, text, compiled.compiled->search_all(text));
    EXPECT_NE(line.find(R"("text":"\\\u0001\u001f\b\f\r\")"
                        "\x7f\""),
              std::string::npos)
        << line;
}

/// A field as a writer going byte by byte writes it.
std::string quoted_field(std::string_view field, char separator) {
    // A field is quoted when it is empty or holds the separator, a quote, CR or LF; a tab alone
    // leaves a CSV field unquoted, and a comma alone leaves a TSV field unquoted.
    const bool quote = field.empty() || field.find_first_of(std::string{separator} + "\"\r\n") !=
                                            std::string_view::npos;
    if (!quote) return std::string(field);
    std::string out = "\"";
    // Each quote inside is doubled: a,"b" becomes "a,""b""".
    for (const char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        char escaped[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Fields of every length up to past two words, with a byte to quote or escape at the start, in
// the middle or at the end of each (or none), or just before or after them, in a long text: each
// row is what a writer going byte by byte writes, whichever way the writer takes for short and
// long fields.
TEST(TableBytes, FieldsOfEveryLengthWithSpecialBytesAnywhere) {
    // For each length n from 1 to 20, eight variants at three positions each (all three coincide
    // when n is 1); the NUL variant leaves the field all x, so the text itself holds no NUL. Each
    // field ends with ';', and a 40-byte run of y with no ';' closes the text.
    std::string text;
    for (std::size_t n = 1; n <= 20; ++n)
        for (const char special : {'\0', ',', '"', '\n', '\r', '\t', '\\', '\x01'})
            for (const std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
                std::string field(n, 'x');
                if (special != '\0') field[at] = special;
                text += field + ';';
            }
    text += std::string(40, 'y');
    // Whole fields, and the runs of x between the special bytes.
    for (const char* pattern : {"[^;]+", "x+"}) {
        const search::compile_result compiled = search::pattern::compile(pattern);
        const search::result_set results = compiled.compiled->search_all(text);

        // CSV starts with its header while TSV and JSON Lines have none, and no format gets group
        // columns since neither pattern has groups.
        std::string csv = "number,line,column,byte_offset,byte_length,text\r\n";
        std::string tsv;
        std::string jsonl;
        std::size_t line = 1;
        std::size_t line_start = 0;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const auto offset = static_cast<std::size_t>(results.whole(i).offset);
            const auto length = static_cast<std::size_t>(results.whole(i).length);
            // Line and line start advance only over bytes before this match's offset, so a line
            // break inside a match counts from the next match on; offsets grow from match to
            // match, so the scan never starts before the current line.
            for (std::size_t b = line_start; b < offset; ++b)
                if (text[b] == '\n') {
                    ++line;
                    line_start = b + 1;
                }
            const std::string_view match = std::string_view(text).substr(offset, length);
            // This column counts bytes, which equal characters here because the whole text is
            // ASCII.
            const std::string numbers[] = {std::to_string(i + 1), std::to_string(line),
                                           std::to_string(offset - line_start + 1),
                                           std::to_string(offset), std::to_string(length)};
            for (const std::string& number : numbers) {
                csv += number + ',';
                tsv += number + '\t';
            }
            csv += quoted_field(match, ',') + "\r\n";
            tsv += quoted_field(match, '\t') + '\n';
            // groups is always an empty array, as the patterns have no groups.
            jsonl += "{\"number\":" + numbers[0] + ",\"line\":" + numbers[1] +
                     ",\"column\":" + numbers[2] + ",\"byte_offset\":" + numbers[3] +
                     ",\"byte_length\":" + numbers[4] + ",\"text\":" + json_string(match) +
                     ",\"groups\":[]}\n";
        }
        // Each of the three writers must give these strings exactly; the pattern is printed on a
        // mismatch.
        EXPECT_EQ(table_text(table_format::csv, text, results), csv) << pattern;
        EXPECT_EQ(table_text(table_format::tsv, text, results), tsv) << pattern;
        EXPECT_EQ(table_text(table_format::jsonl, text, results), jsonl) << pattern;
    }
}

/// A CSV reader of our own: rows of fields, each field nullopt when it was empty and unquoted
/// (a group that took no part) or its text.
std::vector<std::vector<std::optional<std::string>>> read_csv(std::string_view csv) {
    // rows starts with one empty row to fill; each CR LF pushes the field and opens the next row,
    // so the row opened after the last CR LF is removed at the end. A field stays nullopt only
    // when nothing was read into it: a quoted "" emplaces an empty string, so an empty text and a
    // group that took no part read back differently.
    std::vector<std::vector<std::optional<std::string>>> rows(1);
    std::optional<std::string> field;
    std::size_t i = 0;
    while (i < csv.size()) {
        const char c = csv[i];
        if (c == '"') {
            field.emplace();
            // Inside quotes, "" reads as one quote and a lone quote closes the field, while commas
            // and line breaks are kept as text; bytes after the closing quote and before the next
            // separator append to the same field.
            for (++i; i < csv.size(); ++i) {
                if (csv[i] == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                    *field += '"';
                    ++i;
                } else if (csv[i] == '"') {
                    ++i;
                    break;
                } else {
                    *field += csv[i];
                }
            }
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            field.reset();
            ++i;
        } else if (csv.substr(i, 2) == "\r\n") {
            rows.back().push_back(std::move(field));
            field.reset();
            rows.emplace_back();
            i += 2;
        } else {
            if (!field) field.emplace();
            *field += c;
            ++i;
        }
    }
    rows.pop_back();  // after the last CR LF
    return rows;
}

TEST(TableRoundTrip, CsvReadsBackAsTheMatches) {
    const search::result_set results = table_results();
    const auto rows = read_csv(table_text(table_format::csv, table_text_input, results));
    // One header row plus one row per match.
    ASSERT_EQ(rows.size(), results.size() + 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& row = rows[i + 1];
        const auto records = results.match(i);
        // Five number columns, then one per record: records[0] is the whole match, giving the text
        // column, and the rest are the groups.
        ASSERT_EQ(row.size(), 5 + records.size()) << "row " << i;
        EXPECT_EQ(row[0], std::to_string(i + 1));
        EXPECT_EQ(row[3], std::to_string(records[0].offset));
        EXPECT_EQ(row[4], std::to_string(records[0].length));
        for (std::size_t r = 0; r < records.size(); ++r) {
            std::optional<std::string> expected;
            // A record that took no part expects nullopt, the empty unquoted field; the empty
            // match at the end did take part, so it expects "" from its quoted field.
            if (records[r].matched())
                expected = table_text_input.substr(static_cast<std::size_t>(records[r].offset),
                                                   static_cast<std::size_t>(records[r].length));
            EXPECT_EQ(row[5 + r], expected) << "row " << i << " record " << r;
        }
    }
}

// Output goes out in pieces of bounded size; a sink that fails or a stop request ends the writing.
TEST(TableStreaming, BoundedPiecesFailureAndStop) {
    // 300000 x give 150000 two-byte matches, each with both groups taking part, so the table runs
    // to megabytes.
    const search::compile_result compiled = search::pattern::compile("(\\w)(\\w)?");
    const std::string text(300000, 'x');
    const search::result_set results = compiled.compiled->search_all(text);
    std::size_t largest = 0;
    std::size_t total = 0;
    // Counts the rows written, checked against the match count after the call.
    std::atomic<std::size_t> rows{0};
    EXPECT_EQ(write_table(
                  table_format::csv, text, results,
                  [&](std::string_view piece) {
                      largest = std::max(largest, piece.size());
                      total += piece.size();
                      return true;
                  },
                  {}, &rows),
              write_end::done);
    EXPECT_EQ(rows.load(), results.size());
    // Each piece stays under 128 KiB, and a total above ten times the largest piece shows the
    // output came in many pieces.
    EXPECT_LT(largest, std::size_t{1} << 17);
    EXPECT_GT(total, 10 * largest);

    int calls = 0;
    // The sink accepts the first piece and refuses the second; the writing must end there, with no
    // third call.
    EXPECT_EQ(write_table(table_format::jsonl, text, results,
                          [&](std::string_view) { return ++calls < 2; }),
              write_end::failed);
    EXPECT_EQ(calls, 2);

    // A stop requested before the call starts ends it as stopped.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(write_table(
                  table_format::tsv, text, results, [](std::string_view) { return true; },
                  stop.get_token()),
              write_end::stopped);
}

// As the window's export runs it: the writing on a worker, its progress read and a stop requested
// from another thread.
TEST(TableStreaming, StoppedFromAnotherThread) {
    const search::compile_result compiled = search::pattern::compile("\\w");
    // Two million one-byte matches keep the worker busy long enough for the stop to land before
    // the last row.
    const std::string text(2'000'000, 'x');
    const search::result_set results = compiled.compiled->search_all(text);
    std::atomic<std::size_t> rows{0};
    std::atomic<bool> ended{false};
    write_end end = write_end::done;
    // The jthread hands its own stop token to the lambda, so worker.request_stop reaches
    // write_table.
    std::jthread worker([&](std::stop_token stop) {
        end = write_table(
            table_format::csv, text, results, [](std::string_view) { return true; }, stop, &rows);
        ended = true;
    });
    while (rows.load() == 0 && !ended.load()) std::this_thread::yield();
    worker.request_stop();
    worker.join();
    EXPECT_EQ(end, write_end::stopped);
    EXPECT_LT(rows.load(), results.size());
}

// Only these three names map to a format; "json" is not one of them.
TEST(TableFormat, ByName) {
    EXPECT_EQ(format_named("csv"), table_format::csv);
    EXPECT_EQ(format_named("tsv"), table_format::tsv);
    EXPECT_EQ(format_named("jsonl"), table_format::jsonl);
    EXPECT_EQ(format_named("json"), std::nullopt);
}

}  // namespace
}  // namespace kestrune::exporting
