// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <codegen/codegen.h>
#include <gtest/gtest.h>
#include <syntax/parse.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

namespace cg = kestrune::codegen;
using k = cg::difference_kind;
using cg::engine;
using cg::verdict;

// One expected difference: its kind, and whether the engine cannot express the construct at all or
// only behaves differently.
struct expected {
    k kind;
    verdict how;
};

// A table row; multi_line and case_sensitive are given to both parse and generate, so the
// differences found and the code made see the same options.
struct row {
    const char* pattern;
    engine e;
    std::vector<expected> differences;
    bool multi_line = true;
    bool case_sensitive = true;
};

// Names a failing row by its pattern and engine.
void PrintTo(const row& r, std::ostream* out) {
    *out << r.pattern << " for " << cg::engine_name(r.e);
}

// Short names so that each row of the table fits on one line.
constexpr verdict cannot = verdict::cannot;
constexpr verdict differs = verdict::differs;

// Differences are listed in the order differences() reports them, because got and want are
// compared as ordered vectors: "a.b" for std::regex gives dot_newline before bytes. The trailing
// booleans are multi_line and then case_sensitive, so the "中" row with true, false searches
// without case sensitivity and reports case_folding. "a$" with multi_line off gives dollar_newline
// for Qt but nothing for std::regex.
const std::vector<row> rows = {
    // Boost is the program's own engine: nothing differs.
    {R"((?<=a)(?>b)c++(?i)\p{L}(a)(?1)\A)", engine::boost, {}},
    // std::regex.
    {R"(abc|x{2,3})", engine::std_regex, {}},
    {R"((?<=a)b)", engine::std_regex, {{k::lookbehind, cannot}}},
    {R"(a++(?>b))", engine::std_regex, {{k::possessive, cannot}, {k::atomic, cannot}}},
    {R"((?i)ab)", engine::std_regex, {{k::inline_options, cannot}}},
    {R"((?<y>\d{4})-\k<y>)",
     engine::std_regex,
     {{k::named_group, cannot}, {k::unicode_classes, differs}}},
    {R"((a)\g{-1})", engine::std_regex, {{k::backreference_form, cannot}}},
    {R"((a)\1)", engine::std_regex, {}},
    {R"(\p{Lu})", engine::std_regex, {{k::property, cannot}}},
    {R"(\w\b)", engine::std_regex, {{k::unicode_classes, differs}}},
    {R"(a.b)", engine::std_regex, {{k::dot_newline, differs}, {k::bytes, differs}}},
    {R"([^,]x*)", engine::std_regex, {{k::bytes, differs}}},
    {"中文", engine::std_regex, {}},
    {"中+", engine::std_regex, {{k::wide_literal, cannot}}},
    {"[中文]", engine::std_regex, {{k::wide_literal, cannot}}},
    {"中", engine::std_regex, {{k::case_folding, differs}}, true, false},
    {R"(\Aa\z)", engine::std_regex, {{k::text_anchors, cannot}}},
    {R"(\x41\t\.)", engine::std_regex, {}},
    {R"(\x{4e00}\e)", engine::std_regex, {{k::escape, cannot}}},
    {R"(\Qa.b\E)", engine::std_regex, {{k::quoting, cannot}}},
    {R"((?(1)a|b)(a))", engine::std_regex, {{k::conditional, cannot}}},
    {R"((a|(?R)))", engine::std_regex, {{k::recursion, cannot}}},
    {R"(\h[[:unicode:]])", engine::std_regex, {{k::engine_class, cannot}}},
    {R"(a$)", engine::std_regex, {}, false},
    // QRegularExpression.
    {R"((?<=a)(?>b)c++(?i)\p{Lu}(?1)\A(?<n>x)\k<n>\R\X)", engine::qt, {}},
    {R"(a$)", engine::qt, {}},
    {R"(a$)", engine::qt, {{k::dollar_newline, differs}}, false},
    {R"((?-m)a$)", engine::qt, {{k::dollar_newline, differs}}},
    {R"(\<a\>)", engine::qt, {{k::word_anchors, cannot}}},
    {R"(\l\u)", engine::qt, {{k::engine_class, cannot}}},
    {R"([[:unicode:]][[:alpha:]])", engine::qt, {{k::engine_class, cannot}}},
    {R"([[=a=]])", engine::qt, {{k::collation, cannot}}},
    {R"(\p{Letter}\p{L})", engine::qt, {{k::property, cannot}}},
    {R"((?<n>a)|(?<n>b))", engine::qt, {{k::repeated_name, cannot}}},
    {R"(\N{LATIN SMALL LETTER A})", engine::qt, {{k::escape, cannot}}},
};

class Differences : public testing::TestWithParam<row> {};

TEST_P(Differences, AsListedForEachEngine) {
    const row& r = GetParam();
    const auto parsed = kestrune::syntax::parse(
        r.pattern, {.case_sensitive = r.case_sensitive, .multi_line = r.multi_line});
    // ASSERT stops before *parsed.tree is read from a parse that failed, and shows the parser's
    // message.
    ASSERT_TRUE(parsed) << parsed.error->message;
    const auto found = cg::differences(r.e, *parsed.tree, std::nullopt);
    std::vector<std::pair<k, verdict>> got;
    for (const auto& d : found) {
        got.emplace_back(d.kind, d.how);
        // Every difference found must carry words that explain it.
        EXPECT_FALSE(d.text.empty());
    }
    std::vector<std::pair<k, verdict>> want;
    for (const auto& d : r.differences) want.emplace_back(d.kind, d.how);
    EXPECT_EQ(got, want) << r.pattern << " for " << cg::engine_name(r.e);

    // Code is given exactly when the engine can express the pattern.
    const auto made = cg::generate(r.e, {.pattern = r.pattern,
                                         .case_sensitive = r.case_sensitive,
                                         .multi_line = r.multi_line,
                                         .replacement = std::nullopt});
    // Code is expected unless some expected difference is "cannot"; "differs" alone still gets
    // code. For example "\w\b" for std::regex only differs, so code is made, while "(?<=a)b"
    // cannot, so the code is empty.
    const bool can =
        std::none_of(want.begin(), want.end(), [](const auto& d) { return d.second == cannot; });
    EXPECT_EQ(!made.code.empty(), can) << r.pattern;
}

// One test per row; PrintTo above gives each test the row's pattern and engine in failure output.
INSTANTIATE_TEST_SUITE_P(Table, Differences, testing::ValuesIn(rows));

// The delimiter never closes early: the literal ends at its only `)delim"`.
TEST(RawStringLiteral, DelimiterThePatternCannotClose) {
    // Texts holding ")re\"" and ")re1\"" force longer delimiters; "x)re\"y)re1\"" holds both at
    // once.
    for (const std::string text :
         {"a", R"x(a\)re")x", R"x()re")re1")x", R"x()")x", "x)re\"y)re1\""}) {
        const std::string literal = cg::raw_string_literal(text);
        ASSERT_TRUE(literal.starts_with("R\"")) << literal;
        // The delimiter is whatever lies between R" and the first '('.
        const std::string delimiter = literal.substr(2, literal.find('(') - 2);
        const std::string close = ")" + delimiter + "\"";
        // find returns the first occurrence, so equality with the last possible position proves
        // the closing sequence occurs only once, at the very end.
        EXPECT_EQ(literal.find(close), literal.size() - close.size()) << literal;
        // The body begins after the two characters R", the delimiter and the '(', hence 3 plus the
        // delimiter's length, and it must equal the text byte for byte.
        EXPECT_EQ(literal.substr(3 + delimiter.size(), text.size()), text);
    }
    // A carriage return would be read as a line end: an ordinary literal with escapes instead.
    EXPECT_EQ(cg::raw_string_literal("a\r\\\"b"), R"("a\015\\\"b")");
}

TEST(Replacement, PiecesOrCannot) {
    // This replacement uses $2, ${1}, a tab escape, the named $+{y}, $$ and $&, all of which Qt
    // code can say as pieces, so code with a replace_all is made.
    const cg::code_request ok{.pattern = R"((?<y>\d+)-(\d+))",
                              .replacement = R"($2/${1}\t$+{y}$$&$&)"};
    const auto made = cg::generate(engine::qt, ok);
    ASSERT_FALSE(made.code.empty());
    EXPECT_NE(made.code.find("replace_all"), std::string::npos);
    // Case changes cannot be said by pieces; Boost formats them itself.
    const cg::code_request upper{.pattern = "(a)", .replacement = R"(\U$1)"};
    // \U changes case, which pieces cannot say, so Qt gets no code and its last difference is of
    // kind replacement, while Boost's code formats the replacement itself with u32regex_replace.
    EXPECT_TRUE(cg::generate(engine::qt, upper).code.empty());
    EXPECT_EQ(cg::generate(engine::qt, upper).differences.back().kind, k::replacement);
    EXPECT_NE(cg::generate(engine::boost, upper).code.find("u32regex_replace"), std::string::npos);
}

// A format the program's own replace refuses gets no code from any engine: Boost's would put
// an empty text for a group the pattern lacks, the pieces would read "$10" as "$1" and "0".
TEST(Replacement, FormatTheProgramRefusesGetsNoCode) {
    // Eleven groups "(x)", so that $10 and ${11} exist while $12 does not.
    const std::string eleven = [] {
        std::string p;
        for (int i = 0; i < 11; ++i) p += "(x)";
        return p;
    }();
    // Refused: $10 and ${10} with a single group, $12 with eleven, a named $+{n} when the pattern
    // names no group, and a lone $. Accepted: "${1}0" puts a digit after group 1 without it being
    // read as $10, and "$$" is a literal dollar.
    const struct {
        std::string pattern, format;
        bool refused;
    } rows[] = {
        {"(a)", "$10", true},        {"(a)", "${10}", true}, {eleven, "$12", true},
        {eleven, "$+{n}", true},     {"(a)", "$", true},     {eleven, "$10${11}$1\u0661", false},
        {"(a)", "${1}0$1$$", false},
    };
    for (const auto& row : rows) {
        for (const engine e : {engine::boost, engine::std_regex, engine::qt}) {
            const auto made = cg::generate(e, {.pattern = row.pattern, .replacement = row.format});
            EXPECT_EQ(made.code.empty(), row.refused) << row.pattern << " " << row.format;
            // Accepted formats only need code; refused ones must also end with a replacement
            // difference that carries the format error message.
            if (!row.refused) continue;
            ASSERT_FALSE(made.differences.empty());
            EXPECT_EQ(made.differences.back().kind, k::replacement);
            EXPECT_NE(made.differences.back().text.find("替换格式有误"), std::string::npos);
        }
    }
}

TEST(Generate, PatternThatDoesNotParse) {
    // A pattern that does not parse gives an error message and no code.
    const auto made = cg::generate(engine::boost, {.pattern = "(a", .replacement = std::nullopt});
    EXPECT_FALSE(made.error.empty());
    EXPECT_TRUE(made.code.empty());
}

}  // namespace
