// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <codegen/codegen.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::codegen {
namespace {

// The rows show how the delimiter is chosen: "re" by default, "re1" when the text holds ")re\"",
// and "re2" when it also holds ")re1\"". An empty text becomes plain "". A newline and a tab stay
// raw inside the literal, while a carriage return is split out as an escaped "\x0d" piece between
// two raw pieces.
TEST(StringLiteral, RawWithADelimiterThePatternDoesNotClose) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", R"("")"},
        {R"(\d+"x")", R"cpp(R"re(\d+"x")re")cpp"},
        {R"(a)re"b)", R"cpp(R"re1(a)re"b)re1")cpp"},
        {R"(a)re"b)re1")", R"cpp(R"re2(a)re"b)re1")re2")cpp"},
        {"中\n\t文", "R\"re(中\n\t文)re\""},
        // Control characters the compiler might read otherwise go into escaped pieces.
        {"a\r\nb", "R\"re(a)re\" \"\\x0d\" R\"re(\nb)re\""},
        {"\x01\x7f", R"("\x01\x7f")"},
    };
    // clang-format on
    for (const auto& [text, literal] : rows) EXPECT_EQ(string_literal(text), literal) << text;
}

TEST(BoostCode, CarriesThePatternAndTheOptions) {
    // Empty options give the defaults; the checks show these mean no icase flag and
    // boost::match_default.
    const generated plain = generate(engine::boost, "a(b)", {});
    EXPECT_TRUE(plain.differences.empty());
    EXPECT_NE(
        plain.code.find("std::string(R\"re(a(b))re\"),\n        boost::regex_constants::perl);"),
        std::string::npos)
        << plain.code;
    EXPECT_NE(plain.code.find("boost::match_default;"), std::string::npos);
    // Turning off both multi-line and case sensitivity adds icase to the perl flag and switches
    // the match flag to match_single_line.
    const generated other =
        generate(engine::boost, "a", {.multi_line = false, .case_sensitive = false});
    EXPECT_NE(other.code.find("perl | boost::regex_constants::icase"), std::string::npos);
    EXPECT_NE(other.code.find("boost::match_single_line;"), std::string::npos);
    // program wraps the generated code in a whole program with its own main.
    EXPECT_NE(program(engine::boost, "a", {}).find("int main("), std::string::npos);
    EXPECT_EQ(engine_named("boost"), engine::boost);
    EXPECT_FALSE(engine_named("pcre"));
}

}  // namespace
}  // namespace kestrune::codegen
