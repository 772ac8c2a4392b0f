// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <syntax/parse.h>

#include <algorithm>
#include <cstdio>

#include "codegen.h"
#include "replacement.h"

namespace kestrune::codegen {

namespace {

// What every engine's code shares: the span of one group, and the program's main.
constexpr std::string_view common_includes =
    "#include <cstddef>\n#include <string>\n#include <string_view>\n#include <vector>\n";

// Headers needed only by a generated main, for reading the file and printing.
constexpr std::string_view main_includes =
    "#include <cstdio>\n#include <fstream>\n#include <iterator>\n";

// Emitted in every output. find_all returns one vector of these per match, with group 0 (the whole
// match) first.
constexpr std::string_view span_struct = R"code(
// One group of a match: byte offset and length in the UTF-8 text; offset -1 when the group
// took no part in the match.
struct match_span {
    std::ptrdiff_t offset = -1;
    std::ptrdiff_t length = 0;
};
)code";

// Boost template. find_all_function replaces MATCH_FLAGS with the flag for the line mode. The
// u32regex iterator decodes the UTF-8 but walks char pointers, so pointer differences are byte
// offsets.
constexpr std::string_view boost_find_all = R"code(
// Every match in `text` (UTF-8) as Perl's //g finds them: the whole match, then each group.
inline std::vector<std::vector<match_span>> find_all(std::string_view text) {
    std::vector<std::vector<match_span>> found;
    const char* const first = text.data();
    const char* const last = first + text.size();
    const boost::u32regex_iterator<const char*> end;
    for (boost::u32regex_iterator<const char*> it(first, last, kestrune_regex(), MATCH_FLAGS);
         it != end; ++it) {
        const auto& m = *it;
        std::vector<match_span> groups(m.size());
        for (int g = 0; g < static_cast<int>(m.size()); ++g)
            if (m[g].matched) groups[g] = {m[g].first - first, m[g].second - m[g].first};
        found.push_back(std::move(groups));
    }
    return found;
}
)code";

// std template. The iterator works on char pointers, so offsets are bytes. The multi-line choice
// lives in the regex object itself, so no flags are passed here.
constexpr std::string_view std_find_all = R"code(
// Every match in `text` (its bytes): the whole match, then each group.
inline std::vector<std::vector<match_span>> find_all(std::string_view text) {
    std::vector<std::vector<match_span>> found;
    const char* const first = text.data();
    const char* const last = first + text.size();
    const std::cregex_iterator end;
    for (std::cregex_iterator it(first, last, kestrune_regex()); it != end; ++it) {
        const auto& m = *it;
        std::vector<match_span> groups(m.size());
        for (std::size_t g = 0; g < m.size(); ++g)
            if (m[g].matched) groups[g] = {m[g].first - first, m[g].second - m[g].first};
        found.push_back(std::move(groups));
    }
    return found;
}
)code";

// Qt template. Matching runs on a UTF-16 copy, and a table maps each UTF-16 index to a UTF-8 byte
// offset, with one extra entry for the end. Example: for "aé😀", 'a' maps to 0, 'é' to 1, both
// surrogate halves to 3, and the end to 7.
constexpr std::string_view qt_find_all = R"code(
// Every match in `text` (UTF-8): the whole match, then each group, in bytes of `text`.
inline std::vector<std::vector<match_span>> find_all(std::string_view text) {
    const QString subject = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The UTF-8 offset of each UTF-16 position of the subject.
    std::vector<std::ptrdiff_t> bytes(static_cast<std::size_t>(subject.size()) + 1);
    std::ptrdiff_t offset = 0;
    for (qsizetype i = 0; i < subject.size(); ++i) {
        bytes[static_cast<std::size_t>(i)] = offset;
        const char16_t unit = subject.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < subject.size()) {
            bytes[static_cast<std::size_t>(++i)] = offset;
            offset += 4;
        } else {
            offset += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
    }
    bytes.back() = offset;
    std::vector<std::vector<match_span>> found;
    const int groups_count = kestrune_regex().captureCount() + 1;
    QRegularExpressionMatchIterator it = kestrune_regex().globalMatch(subject);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        std::vector<match_span> groups(static_cast<std::size_t>(groups_count));
        for (int g = 0; g < groups_count; ++g) {
            if (m.capturedStart(g) < 0) continue;
            const auto from = bytes[static_cast<std::size_t>(m.capturedStart(g))];
            groups[static_cast<std::size_t>(g)] = {
                from, bytes[static_cast<std::size_t>(m.capturedEnd(g))] - from};
        }
        found.push_back(std::move(groups));
    }
    return found;
}
)code";

// Generated main for matching: it exits with 1 without an argument and with 3 if the file cannot
// be opened. Group 0 is printed as numbers even when it is absent; other absent groups print "-".
constexpr std::string_view main_function = R"code(
// Prints every match in the file named by the first argument: "matches N", then per match the
// offset and length of the whole match and of each group ("-" for a group that took no part).
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 3;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto found = find_all(text);
    std::printf("matches %zu\n", found.size());
    for (const auto& groups : found) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (g > 0) std::fputc(' ', stdout);
            if (g > 0 && groups[g].offset < 0) {
                std::fputc('-', stdout);
                continue;
            }
            std::printf("%td %td", groups[g].offset, groups[g].length);
        }
        std::fputc('\n', stdout);
    }
    return 0;
}
)code";

// Generated main for replacing: it writes the replaced bytes as they are and exits with 3 if
// stdout accepts fewer bytes than given.
constexpr std::string_view main_replace_function = R"code(
// Prints the text of the file named by the first argument with every match replaced.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 3;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string replaced = replace_all(text);
    return std::fwrite(replaced.data(), 1, replaced.size(), stdout) == replaced.size() ? 0 : 3;
}
)code";

// The search resumes after the inserted text, so a replacement that contains `from` is not scanned
// again.
void replace_all_in(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
}

// Builds the accessor that returns one function-local static regex, built on first use, with the
// pattern embedded through raw_string_literal. Boost gets perl syntax, std::regex gets ECMAScript,
// and Qt always gets dot-matches-everything and Unicode properties. For Boost, the multi-line
// choice goes into match flags instead (see find_all_function).
std::string regex_function(engine e, const code_request& r) {
    const std::string literal = raw_string_literal(r.pattern);
    std::string code;
    switch (e) {
        case engine::boost:
            code =
                "\ninline const boost::u32regex& kestrune_regex() {\n"
                "    static const boost::u32regex regex = boost::make_u32regex(\n        " +
                literal + ",\n        boost::regex_constants::perl" +
                (r.case_sensitive ? "" : " | boost::regex_constants::icase") +
                ");\n    return regex;\n}\n";
            break;
        case engine::std_regex:
            // std::regex receives the UTF-8 bytes as plain chars, which is why it matches
            // byte-wise.
            code =
                "\ninline const std::regex& kestrune_regex() {\n"
                "    static const std::regex regex(\n        " +
                literal + ",\n        std::regex::ECMAScript" +
                (r.case_sensitive ? "" : " | std::regex::icase") +
                (r.multi_line ? " | std::regex::multiline" : "") + ");\n    return regex;\n}\n";
            break;
        case engine::qt:
            // QString::fromUtf8 decodes the literal's bytes when the generated program runs.
            code =
                "\ninline const QRegularExpression& kestrune_regex() {\n"
                "    static const QRegularExpression regex(\n        QString::fromUtf8(" +
                literal +
                "),\n        QRegularExpression::DotMatchesEverythingOption |\n"
                "            QRegularExpression::UseUnicodePropertiesOption" +
                (r.case_sensitive ? ""
                                  : " |\n            QRegularExpression::CaseInsensitiveOption") +
                (r.multi_line ? " |\n            QRegularExpression::MultilineOption" : "") +
                ");\n    return regex;\n}\n";
            break;
    }
    return code;
}

// Only Boost's template needs filling. When not multi-line, match_single_line keeps "^" and "$"
// from matching at inner line breaks. An engine value outside the three gives empty code.
std::string find_all_function(engine e, const code_request& r) {
    switch (e) {
        case engine::boost: {
            std::string code(boost_find_all);
            replace_all_in(code, "MATCH_FLAGS",
                           r.multi_line ? "boost::match_default" : "boost::match_single_line");
            return code;
        }
        case engine::std_regex:
            return std::string(std_find_all);
        case engine::qt:
            return std::string(qt_find_all);
    }
    return {};
}

// replace_all: Boost formats the replacement itself; the others get the same result built from
// the replacement's pieces, since their own format syntax differs.
std::string replace_function(engine e, const code_request& r, const syntax::tree& t) {
    std::string code =
        "\n// `text` with every match replaced.\n"
        "inline std::string replace_all(std::string_view text) {\n";
    // Boost gets a single u32regex_replace call that passes the replacement as Boost's own format
    // string, with the same match flags find_all uses.
    if (e == engine::boost) {
        code += std::string(
                    "    return boost::u32regex_replace(std::string(text), kestrune_regex(),\n"
                    "                                   std::string(") +
                raw_string_literal(*r.replacement) + "),\n                                   " +
                (r.multi_line ? "boost::match_default" : "boost::match_single_line") + ");\n}\n";
        return code;
    }
    // Other engines get a loop over find_all that copies the text before each match, appends the
    // pieces, then moves past the match. Example: text "ab ab", pattern "(a)b", pieces "[", group
    // 1, "]". The first match at 0, length 2, gives "[a]"; the second at 3 gives "[a] [a]"; the
    // tail is empty.
    code +=
        "    std::string out;\n    std::size_t last = 0;\n"
        "    for (const auto& groups : find_all(text)) {\n"
        "        const auto at = static_cast<std::size_t>(groups[0].offset);\n"
        "        out.append(text.substr(last, at - last));\n";
    // Dereferenced without a check. generate reaches this only after differences raised no cannot,
    // which includes the case where read_replacement failed.
    const auto pieces = read_replacement(*r.replacement, t);
    for (const replacement_piece& piece : *pieces) {
        if (piece.groups.empty()) {
            // A piece with no group is appended as literal text.
            code += "        out += " + raw_string_literal(piece.text) + ";\n";
            continue;
        }
        // The first of the groups that took part (several share a name).
        std::string keyword = "if";
        // The groups are chained with if / else if. For groups {1,3}, group 3 is copied only when
        // group 1 took no part; if neither took part, nothing is appended.
        for (const int group : piece.groups) {
            const std::string g = "groups[" + std::to_string(group) + "]";
            code += "        " + keyword + " (" + g +
                    ".offset >= 0)\n            out.append(text.substr(" +
                    "static_cast<std::size_t>(" + g + ".offset), static_cast<std::size_t>(" + g +
                    ".length)));\n";
            keyword = "else if";
        }
    }
    // After each match, last moves to its end; the text after the final match is appended once the
    // loop ends.
    code +=
        "        last = at + static_cast<std::size_t>(groups[0].length);\n    }\n"
        "    out.append(text.substr(last));\n    return out;\n}\n";
    return code;
}

// Comment lines that open the generated code: the engine, case mode and line mode, then one note
// per difference. The names array is indexed by the enum value in boost, std_regex, qt order.
std::string heading(engine e, const code_request& r, const std::vector<difference>& found) {
    static constexpr std::string_view names[] = {
        "Boost（boost::u32regex，UTF-8，ICU；与本程序的匹配相同）",
        "std::regex（ECMAScript，按字节）", "Qt 的 QRegularExpression（PCRE2）"};
    std::string text = "// 由 Kestrune正则表达式 生成，引擎：";
    text += names[static_cast<int>(e)];
    text += r.case_sensitive ? "\n// 区分大小写" : "\n// 忽略大小写";
    text += r.multi_line ? "，多行模式\n" : "，单行模式\n";
    for (const difference& d : found) text += "// 注意：" + d.text + "\n";
    return text;
}

}  // namespace

std::string raw_string_literal(std::string_view text) {
    // A carriage return or other control character would not survive in a raw string (the
    // compiler reads line ends its own way): those texts become an ordinary literal.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
    });
    // Ordinary-literal path. Backslash and double quote are escaped, and control bytes become
    // three-digit octal escapes (carriage return becomes \015), so a following digit cannot extend
    // the escape. All other bytes, UTF-8 included, are copied as they are.
    if (!plain) {
        std::string literal = "\"";
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\\' || c == '"') {
                literal += '\\';
                literal += c;
            } else if (byte < 0x20 || byte == 0x7F) {
                // Room for a backslash, three octal digits and the terminating null.
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                literal += octal;
            } else {
                literal += c;
            }
        }
        return literal + "\"";
    }
    std::string delimiter = "re";
    // The delimiter goes re, re1, re2… until the text no longer contains ")" + delimiter + a
    // double quote, so the text cannot close the literal early. Example: a text containing `)re"`
    // gets delimiter re1.
    for (int n = 1; text.find(")" + delimiter + "\"") != std::string_view::npos; ++n)
        delimiter = "re" + std::to_string(n);
    return "R\"" + delimiter + "(" + std::string(text) + ")" + delimiter + "\"";
}

// Parses the pattern with the request's options. A parse error returns only the message, and any
// cannot difference returns only the differences, with empty code. Otherwise it assembles the
// heading, engine headers, shared and main headers, match_span, the regex accessor, find_all,
// replace_all when a replacement is given, and main when asked.
generated generate(engine e, const code_request& request, bool with_main) {
    generated out;
    const syntax::parse_result parsed =
        syntax::parse(request.pattern,
                      {.case_sensitive = request.case_sensitive, .multi_line = request.multi_line});
    if (!parsed) {
        out.error = parsed.error->message;
        return out;
    }
    // The differences are returned even when code follows, and the heading repeats them as notes.
    out.differences = differences(e, *parsed.tree, request.replacement);
    // A single cannot is enough to withhold the code.
    if (std::any_of(out.differences.begin(), out.differences.end(),
                    [](const difference& d) { return d.how == verdict::cannot; }))
        return out;

    std::string& code = out.code;
    code = heading(e, request, out.differences);
    switch (e) {
        case engine::boost:
            code += "#include <boost/regex/icu.hpp>\n\n";
            break;
        case engine::std_regex:
            code += "#include <regex>\n\n";
            break;
        case engine::qt:
            code += "#include <QRegularExpression>\n#include <QString>\n\n";
            break;
    }
    code += common_includes;
    // The main headers are added only when a main function will be emitted.
    if (with_main) code += main_includes;
    code += span_struct;
    code += regex_function(e, request);
    code += find_all_function(e, request);
    // replace_all calls find_all for the non-Boost engines, so it has to come after it.
    if (request.replacement) code += replace_function(e, request, *parsed.tree);
    // With a replacement, the program prints the replaced text; else the matches.
    if (with_main) code += request.replacement ? main_replace_function : main_function;
    return out;
}

}  // namespace kestrune::codegen
