// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <replace/replace.h>
#include <replace/result_map.h>

#include <stop_token>
#include <string>
#include <vector>

#include "boost_reference.h"

namespace {

namespace search = kestrune::search;
namespace replace = kestrune::replace;
using replace::testing::boost_replace;

// A text with its search results and the group facts the format parser checks references against.
// The text lives here, beside the results that were computed over it.
struct searched {
    std::string text;
    search::result_set results;
    replace::format_groups groups;
};

// EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros only work in functions
// returning void. Every caller passes a pattern that compiles.
searched search_all(const std::string& pattern, std::string text, bool multi_line = true) {
    const auto compiled = search::pattern::compile(pattern);
    EXPECT_TRUE(compiled) << pattern << ": " << compiled.message;
    // The text is moved into s first and searched there, so the results belong to the string that
    // s keeps.
    searched s{std::move(text), {}, {}};
    s.results = compiled.compiled->search_all(s.text, multi_line);
    // groups_of is built from the results here; FaultsSayWhatAndWhere builds it from a compiled
    // pattern instead.
    s.groups = replace::groups_of(s.results);
    return s;
}

// Our side of each comparison: parse the format against the groups, then build the whole result in
// one string. Gives nothing when the format does not parse, or when replaced_text itself gives
// nothing.
std::optional<std::string> ours(const searched& s, const std::string& format,
                                replace::replace_control control = {}) {
    const auto parsed = replace::parse_format(format, s.groups);
    EXPECT_TRUE(parsed) << format << ": " << parsed.fault.message;
    if (!parsed) return std::nullopt;
    return replace::replaced_text(*parsed.format, s.text, s.results, control);
}

struct format_case {
    const char* pattern;
    const char* text;
    const char* format;
    const char* expected;  ///< Boost's result, spelled out where the meaning is worth showing
    // first_only stops after the first replacement. multi_line false makes ^ match only at the
    // text's start, which is why "a\na" becomes "X\na".
    bool first_only = false;
    bool multi_line = true;
};

// Each row: our result equals Boost's regex_replace with format_perl over the same matches.
const format_case format_cases[] = {
    {R"((\d{4})-(\d{2})-(\d{2}))", "on 2026-12-16 and 1999-01-02.", "$3/$2/$1",
     "on 16/12/2026 and 02/01/1999."},
    {R"(\w+)", "中文 abc, déjà", "<$&>", "<中文> <abc>, <déjà>"},
    {R"(\w+)", "ab cd", "<$0>", "<ab> <cd>"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", "$10|${11}|${1}0|$1 0", "j|k|a0|a 0"},
    {R"((?<year>\d{4})-(?<m>\d\d))", "2026-12", "$+{m}.$+{year}", "12.2026"},
    {"(a)|(b)", "ab", "[$+]", "[][b]"},
    {"(a)|(b)", "ab", "[$1$2]", "[a][b]"},
    {"-", "ab-cd-ef", "[$`|$']", "ab[ab|cd-ef]cd[cd|ef]ef"},
    {"b", "abc", "$$\\$()", "a$$()c"},
    {"b", "abc", R"(\n\t\x41\x{4e2d}\e\a\0101\cA\q\\)", "a\n\tA中\x1b\aA\x01q\\c"},
    {"b", "abc", R"(\x{zz}|\x{12|\xZZ|\)", "ax{zz}|x{12|xZZ|\\c"},
    {"(b)", "abc", "$１\\１", "abbc"},
    {R"((\w)(\w*))", "hello wORLD", R"(\U$1\E$2 \u$1 \L$&\E \l$& \u\L$& \L\u$&)",
     "Hello H hello hello hello Hello WORLD W world wORLD world World"},
    {R"(\w+)", "straße ǆx ΣΊΣΥΦΟΣ", R"(\U$&\E/\L$&)", "STRAßE/straße ǄX/ǆx ΣΊΣΥΦΟΣ/σίσυφοσ"},
    {"(x)?(a)", "a", R"(\u$1$2\Uq\E)", "AQ"},
    {"b", "abc", R"(\U\lXy)", "axYc"},
    {"b", "abc", "$MATCH ${^MATCH} $PREMATCH $POSTMATCH ${^POSTMATCH} $MATCHES", "ab b a c c bESc"},
    {"(b)(c)?", "abc", "$LAST_PAREN_MATCH|${^LAST_PAREN_MATCH}", "ac|c"},
    {"x*", "abc", "<$&>", "<>a<>b<>c<>"},
    {"a*", "aab", "[$&]", "[aa][]b[]"},
    {R"(\d)", "a1b2", "<$&>", "a<1>b2", true},
    {R"(\d)", "abc", "<$&>", "abc"},
    {R"(\d)", "a1b2", "", "ab"},
    {"^a", "a\na", "X", "X\na", false, false},
    {"b", "abc", "\\0", nullptr},
    {"(?<n>a)|(?<n>b)", "ab", "[$+{n}]", nullptr},
};

// Rows with a null expected are still checked against Boost; they just do not spell its result
// out. "$10" reads both digits as group 10, while "${1}0" is group 1 followed by a literal 0. "x*"
// on "abc" matches empty at each of the four positions.
TEST(Format, TableAgainstBoost) {
    for (const format_case& row : format_cases) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.format);
        const searched s = search_all(row.pattern, row.text, row.multi_line);
        const auto want =
            boost_replace(row.pattern, row.text, row.format, row.first_only, row.multi_line);
        // Every row must be one Boost can carry out; if Boost throws, the comparison has nothing
        // to stand on.
        ASSERT_TRUE(want);
        if (row.expected) {
            EXPECT_EQ(*want, row.expected);
        }
        // Designated initialisers set only first_only; the other control fields keep their
        // defaults.
        EXPECT_EQ(ours(s, row.format, {.first_only = row.first_only}), want);
    }
}

// Words and gaps of every length up to past 16 bytes, the last ones at the text's very end,
// in buffers of a few sizes: the same result as Boost's.
TEST(Format, EveryPieceLengthAgainstBoost) {
    // For length L this adds L copies of 'a' + L and then 21 - L spaces, so every word-and-gap is
    // 21 bytes. Length 1 gives "b" and 20 spaces; length 20 gives twenty 'u' and one space; 420
    // bytes in all.
    std::string text;
    for (int length = 1; length <= 20; ++length)
        text += std::string(static_cast<std::size_t>(length), static_cast<char>('a' + length)) +
                std::string(static_cast<std::size_t>(21 - length), ' ');
    // Endings: none, so the text ends in a space; one letter, a one-byte word at the very end; and
    // 19 word characters, a long last word at the end.
    for (const std::string ending : {"", "x", "0123456789abcdefghi"}) {
        const searched s = search_all(R"(\w+)", text + ending);
        for (const std::string format : {"<$&>", "$&", "[$`]", ""}) {
            SCOPED_TRACE(format + " / " + ending);
            const auto want = boost_replace(R"(\w+)", s.text, format);
            ASSERT_TRUE(want);
            // Chunks of 17 and 40 bytes split words and gaps at many offsets. 1 << 16 is larger
            // than the whole text, so the result comes in one piece.
            for (const std::size_t chunk : {std::size_t{17}, std::size_t{40}, std::size_t{1} << 16})
                EXPECT_EQ(ours(s, format, {.chunk_bytes = chunk}), want) << chunk;
        }
    }
}

// The result is the same whatever the size of the pieces handed over.
TEST(Format, PiecesMakeTheSameResult) {
    // The CJK text and the emoji mean that 1- and 2-byte chunks must cut inside multi-byte
    // characters. The joined pieces must still equal the whole.
    const searched s = search_all(R"((\w)(\w*))", "alpha beta 中文 gamma 😀 delta");
    const std::string format = R"(\u$1\U$2\E-$`|)";
    const auto whole = ours(s, format);
    ASSERT_TRUE(whole);
    for (const std::size_t chunk : {1, 2, 7, 64}) {
        std::vector<std::string> pieces;
        const auto parsed = replace::parse_format(format, s.groups);
        // The sink gets each piece as it is made; returning true lets the replacement go on, and
        // StoppedOrFailedGivesNoResult shows false ending it.
        const auto outcome = replace::replace_all(*parsed.format, s.text, s.results,
                                                  [&](std::string_view piece) {
                                                      pieces.emplace_back(piece);
                                                      return true;
                                                  },
                                                  {.chunk_bytes = chunk});
        std::string joined;
        for (const auto& piece : pieces) {
            // No piece may pass chunk_bytes, even when the chunk is a single byte.
            EXPECT_LE(piece.size(), chunk);
            joined += piece;
        }
        EXPECT_EQ(joined, *whole) << chunk;
        // result_bytes counts every byte handed over, and replacements counts one per match,
        // whatever the chunk size.
        EXPECT_EQ(outcome.result_bytes, whole->size());
        EXPECT_EQ(outcome.replacements, s.results.size());
    }
}

// The result map over a result with more replacements than its checkpoints' step, whose
// lengths change with case mapping (ı is two bytes, I one): every replacement's place holds
// exactly it, a stretch of the result lists exactly the replacements reaching into it, and a
// place of the text maps to its copy or to its match's replacement.
TEST(ResultMap, PlacesAndStretchesAndTextPositions) {
    // Word i is "w", then i % 5 letters 'x', then "ı " unless i is a multiple of 7, in which case
    // only " ". For example, i = 0 gives "w " and i = 3 gives "wxxxı ".
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "w" + std::string(static_cast<std::size_t>(i % 5), 'x') + (i % 7 ? "ı " : " ");
    const searched s = search_all(R"(w(x*ı?))", text);
    // Group 1 is written upper-cased and then as it is. Upper-casing ı gives I, one byte shorter,
    // so offsets in the result drift away from those in the text.
    const auto parsed = replace::parse_format(R"(<\U$1\E$1>)", s.groups);
    std::string result;
    const auto outcome = replace::replace_all(*parsed.format, s.text, s.results,
                                              [&](std::string_view piece) {
                                                  result += piece;
                                                  return true;
                                              },
                                              {.record_places = true, .chunk_bytes = 100});
    // Built from the places that replace_all recorded because record_places was set.
    const replace::result_map map(*parsed.format, s.text, s.results, outcome.places);
    ASSERT_EQ(map.size(), 1000U);
    std::vector<replace::result_map::span> spans;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto& g = s.results.match(i)[1];
        const std::string taken =
            s.text.substr(static_cast<std::size_t>(g.offset), static_cast<std::size_t>(g.length));
        std::string upper = taken;
        // The upper-casing the test expects: a trailing ı (2 bytes) becomes I, and each x becomes
        // X.
        if (upper.ends_with("ı")) upper.replace(upper.size() - 2, 2, "I");
        for (char& c : upper) c = c == 'x' ? 'X' : c;
        const auto at = map.replacement(i);
        spans.push_back(at);
        ASSERT_EQ(result.substr(at.start, at.end - at.start), "<" + upper + taken + ">") << i;
        const auto start = static_cast<std::size_t>(s.results.whole(i).offset);
        EXPECT_EQ(map.result_position(start), at.start) << i;
        // Every match has at least the "w". Inside a longer match, a place also maps to the start
        // of its replacement.
        if (s.results.whole(i).length > 1) {
            EXPECT_EQ(map.result_position(start + 1), at.start) << i;
        }
        // The space after the match is copied.
        const std::size_t space = start + static_cast<std::size_t>(s.results.whole(i).length);
        // The byte right after each match is the copied space, and it sits exactly where the
        // replacement ends.
        EXPECT_EQ(result[map.result_position(space)], ' ') << i;
        EXPECT_EQ(map.result_position(space), at.end) << i;
    }
    // The end of the text maps to the end of the result.
    EXPECT_EQ(map.result_position(text.size()), result.size());
    // Stretches at the very start, small ones inside, a single byte, the last ten bytes and the
    // whole result. The expected list uses half-open overlap: end > from and start < to.
    for (const auto& [from, to] : {std::pair<std::uint64_t, std::uint64_t>{0, 1},
                                   {5, 9},
                                   {1000, 1500},
                                   {3333, 3334},
                                   {result.size() - 10, result.size()},
                                   {0, result.size()}}) {
        std::vector<std::size_t> want;
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (spans[i].end > from && spans[i].start < to) want.push_back(i);
        std::vector<std::size_t> got;
        for (const auto& [i, at] : map.within(from, to, 100000)) {
            got.push_back(i);
            EXPECT_EQ(at, spans[i]);
        }
        EXPECT_EQ(got, want) << from << "-" << to;
    }
    EXPECT_EQ(map.within(0, result.size(), 10).size(), 10U);
}

// A fault row gives the place twice: in bytes (offset, length) and in characters (character,
// character_length).
struct fault_case {
    const char* pattern;
    const char* format;
    const char* message;
    std::size_t offset, length, character, character_length;
};

// In "中$9" the 中 is 3 bytes, so the fault is at byte 3 but character 1, 2 long either way.
// "$+{年份}" spans 10 bytes but 6 characters. For "\xff" the one bad byte has a character length of
// 0.
const fault_case fault_cases[] = {
    {"a", "x$", "单独的 $：要写 $ 本身请用 $$", 1, 1, 1, 1},
    {"a", "中$x", "单独的 $：要写 $ 本身请用 $$", 3, 1, 1, 1},
    {"(a)", "中$9", "表达式没有第 9 组（共 1 组）", 3, 2, 1, 2},
    {"(a)", "${12}", "表达式没有第 12 组（共 1 组）", 0, 5, 0, 5},
    {"(a)", "文\\2", "表达式没有第 2 组（共 1 组）", 3, 2, 1, 2},
    {"a", "$1", "表达式没有捕获组，$1 无组可引用", 0, 2, 0, 2},
    {"a", "<$+>", "表达式没有捕获组，$+ 无组可引用", 1, 2, 1, 2},
    {"(?<年>a)", "$+{年份}", "表达式没有名为“年份”的组", 0, 10, 0, 6},
    {"(?<y>a)", "$+{y", "$+{ 缺少右花括号 }", 0, 4, 0, 4},
    {"(?<y>a)", "${y}", "${…} 里只能写组号；引用命名组请写 $+{名字}", 0, 4, 0, 4},
    {"(a)", "${1", "${ 缺少右花括号 }", 0, 3, 0, 3},
    {"(a)", "$^N", "不支持 $^N（最后闭合的组）", 0, 3, 0, 3},
    {"a", "\\x{110000}", "\\x{110000} 不是有效的 Unicode 字符", 0, 10, 0, 10},
    {"a", "\\x{d800}", "\\x{d800} 不是有效的 Unicode 字符", 0, 8, 0, 8},
    {"a", "\\x{6666666666666664|", "\\x{6666666666666664 不是有效的 Unicode 字符", 0, 19, 0, 19},
    {"a", "\xff", "替换格式不是有效的 UTF-8", 0, 1, 0, 0},
};

// Each pattern compiles, so any fault comes from the format alone.
TEST(Format, FaultsSayWhatAndWhere) {
    for (const fault_case& row : fault_cases) {
        SCOPED_TRACE(row.format);
        const auto compiled = search::pattern::compile(row.pattern);
        ASSERT_TRUE(compiled);
        const auto parsed =
            replace::parse_format(row.format, replace::groups_of(*compiled.compiled));
        // A parse that finds a fault converts to false, with the fault's message and place in
        // parsed.fault.
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.fault.message, row.message);
        EXPECT_EQ(parsed.fault.place, (replace::format_place{row.offset, row.length, row.character,
                                                             row.character_length}));
    }
}

// A replacement stopped from outside, or whose sink fails, gives no result at all.
TEST(Replace, StoppedOrFailedGivesNoResult) {
    // 20000 matches over 100000 bytes, so 4096-byte pieces leave many pieces to go after the
    // first.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word ";
    const searched s = search_all(R"(\w+)", text);
    const auto parsed = replace::parse_format("<$&>", s.groups);

    std::stop_source stop;
    std::size_t pieces = 0;
    const auto stopped = replace::replace_all(*parsed.format, s.text, s.results,
                                              [&](std::string_view) {
                                                  // The stop is asked for inside the first sink call.
                                                  // The count of 1 below shows that no further piece
                                                  // is handed over after that.
                                                  if (++pieces == 1) stop.request_stop();
                                                  return true;
                                              },
                                              {.stop = stop.get_token(), .chunk_bytes = 4096});
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.complete());
    EXPECT_LT(stopped.replacements, s.results.size());
    EXPECT_EQ(pieces, 1U);
    // With a token that is already stopped, replaced_text gives nothing.
    EXPECT_FALSE(
        replace::replaced_text(*parsed.format, s.text, s.results, {.stop = stop.get_token()}));

    // A sink that refuses its first piece marks the outcome sink_failed, and the outcome is not
    // complete.
    const auto failed =
        replace::replace_all(*parsed.format, s.text, s.results,
                             [](std::string_view) { return false; }, {.chunk_bytes = 4096});
    EXPECT_TRUE(failed.sink_failed);
    EXPECT_FALSE(failed.complete());
}

// A result longer than max_result_bytes is refused as soon as it passes the limit, whether
// counted or handed over: $' over every character of the text would come to a terabyte.
TEST(Replace, TooLargeEndsAtTheLimit) {
    // Each match writes the rest of the text 50 times, which sums to about 50 × 200000² / 2 =
    // 10^12 bytes.
    const searched s = search_all("a", std::string(200000, 'a'));
    std::string format;
    for (int i = 0; i < 50; ++i) format += "$'";
    const auto parsed = replace::parse_format(format, s.groups);
    // A limit of 1 MiB.
    const std::uint64_t limit = std::uint64_t{1} << 20;

    // With no sink the bytes are only counted. The first match alone produces 50 × 199999 bytes,
    // about 10 MB, so the limit is passed within the first few replacements.
    const auto counted =
        replace::replace_all(*parsed.format, s.text, s.results, {}, {.max_result_bytes = limit});
    EXPECT_TRUE(counted.too_large);
    EXPECT_FALSE(counted.complete());
    EXPECT_LT(counted.replacements, 10U);

    std::uint64_t handed = 0;
    const auto written = replace::replace_all(*parsed.format, s.text, s.results,
                                              [&handed](std::string_view piece) {
                                                  handed += piece.size();
                                                  return true;
                                              },
                                              {.chunk_bytes = 4096, .max_result_bytes = limit});
    EXPECT_TRUE(written.too_large);
    // Nothing past the limit reaches the sink before the result is refused.
    EXPECT_LE(handed, limit);
    EXPECT_FALSE(
        replace::replaced_text(*parsed.format, s.text, s.results, {.max_result_bytes = limit}));

    // At the limit exactly the result is made.
    const searched small = search_all("b", "abc");
    // Replacing "b" in "abc" with "$'" gives "acc", exactly 3 bytes: a limit of 3 keeps it, and a
    // limit of 2 refuses it.
    const auto suffix = replace::parse_format("$'", small.groups);
    EXPECT_EQ(
        replace::replaced_text(*suffix.format, small.text, small.results, {.max_result_bytes = 3}),
        "acc");
    EXPECT_FALSE(
        replace::replaced_text(*suffix.format, small.text, small.results, {.max_result_bytes = 2}));
}

}  // namespace
