// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Code for Boost.Regex with ICU: the engine this program matches with, over UTF-8 with the same
// flags, so the matches are the program's own.
#include <search/pattern.h>

#include "codegen.h"

namespace kestrune::codegen {

namespace {

// clang-format off
constexpr std::string_view boost_head = R"code(// Made by Kestrune正则表达式 for Boost.Regex with ICU: link boost_regex (when not header-only),
// icuuc, icui18n and icudata.
#include <boost/regex/icu.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// One record of a match: the byte offset and length, in the UTF-8 text, of the whole match
/// (record 0) or of a group; offset -1 for a group that took no part.
struct match_record {
    std::ptrdiff_t offset;
    std::ptrdiff_t length;
};

/// Every match of the pattern in `text` (UTF-8, up to its first NUL), found as Perl's //g
/// finds them: characters are Unicode code points.
inline std::vector<std::vector<match_record>> find_all(std::string_view text) {
    static const boost::u32regex pattern = boost::make_u32regex(
        std::string()code";

// The generated code cuts the text at its first NUL and gives no match for an empty text. Matching
// runs over code points through a UTF-8 to UTF-32 iterator, and base() maps each group back to
// byte offsets in the UTF-8 text. A group that took no part is recorded as {-1, 0}.
constexpr std::string_view boost_tail = R"code(    text = text.substr(0, text.find('\0'));
    std::vector<std::vector<match_record>> matches;
    if (text.empty()) return matches;  // as the program: an empty text has no match
    using decoder = boost::u8_to_u32_iterator<const char*, UChar32>;
    const char* const first = text.data();
    const char* const last = first + text.size();
    boost::regex_iterator<decoder, UChar32, boost::icu_regex_traits> it(
        decoder(first, first, last), decoder(last, first, last), pattern, flags);
    for (const decltype(it) end; it != end; ++it) {
        std::vector<match_record> records;
        for (std::size_t g = 0; g < it->size(); ++g) {
            const auto& group = (*it)[static_cast<int>(g)];
            if (group.matched) {
                records.push_back({group.first.base() - first,
                                   group.second.base() - group.first.base()});
            } else {
                records.push_back({-1, 0});
            }
        }
        matches.push_back(std::move(records));
    }
    return matches;
}
)code";

// Appended only by program. The generated main exits with 1 when given no file name, 3 when the
// file cannot be read, and 0 otherwise. Record 0 is always printed as two numbers and a group with
// offset -1 as "-": one match whose one group took no part prints "matches 1", then "0 3 -" for a
// three-byte match.
constexpr std::string_view main_code = R"code(
#include <cstdio>
#include <fstream>
#include <iterator>

// Prints every match in the file named first as regex-findall does: "matches N", then per
// match the offset and length of the whole match and of each group ("-" for none).
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 3;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto matches = find_all(text);
    std::printf("matches %zu\n", matches.size());
    for (const auto& records : matches) {
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (r > 0) std::printf(" ");
            if (r > 0 && records[r].offset < 0) {
                std::printf("-");
            } else {
                std::printf("%td %td", records[r].offset, records[r].length);
            }
        }
        std::printf("\n");
    }
    return 0;
}
)code";
// clang-format on

}  // namespace

// Returns "boost" whatever engine is passed.
std::string_view engine_name(engine) {
    return "boost";
}

// Only "boost" is known here; any other name gives nothing.
std::optional<engine> engine_named(std::string_view name) {
    if (name == "boost") return engine::boost;
    return std::nullopt;
}

// The pieces go in this order because they form one statement. boost_head ends inside
// std::string(, the pattern up to its first NUL goes in as a literal, and the case option closes
// the call with perl syntax, adding icase when case is ignored. multi_line then picks
// match_default or match_single_line, and the tail follows. The engine is ignored, and error and
// differences stay empty.
generated generate(engine, std::string_view pattern, search::search_options options) {
    generated made;
    made.code = boost_head;
    made.code += string_literal(search::until_nul(pattern));
    made.code += options.case_sensitive ? "),\n        boost::regex_constants::perl);\n"
                                        : "),\n        boost::regex_constants::perl | "
                                          "boost::regex_constants::icase);\n";
    made.code += options.multi_line
                     ? "    // \"^\" and \"$\" at line breaks too; \".\" matches a line break.\n"
                       "    const auto flags = boost::match_default;\n"
                     : "    // \"^\" and \"$\" only at the ends of the text; \".\" matches a line "
                       "break.\n"
                       "    const auto flags = boost::match_single_line;\n";
    made.code += boost_tail;
    return made;
}

// Gives an empty string when generate made no code; otherwise the code followed by main.
std::string program(engine which, std::string_view pattern, search::search_options options) {
    generated made = generate(which, pattern, options);
    if (made.code.empty()) return {};
    return made.code + std::string(main_code);
}

}  // namespace kestrune::codegen
