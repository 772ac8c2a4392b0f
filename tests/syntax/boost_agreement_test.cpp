// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Every string written in the project's tests, read by the parser and compiled by Boost, with and
// without the case option: both accept it or both reject it, with the same groups.
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "boost_judge.h"

namespace kestrune::syntax {
namespace {

// U8_NEXT returns a negative value for an ill-formed sequence, so c <= 0 rejects those and also
// U+0000.
bool valid_utf8(std::string_view s) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto length = static_cast<std::int32_t>(s.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c <= 0) return false;
    }
    return true;
}

// The string literals of a C++ source, with their escapes read.
void cpp_literals(const std::string& source, std::set<std::string>& out) {
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Character literals are skipped so that '"' does not start a string: 2 characters on for
        // 'a' and 3 for a one-character escape, which leaves i on the closing quote, and the
        // loop's ++i then steps past it.
        if (source[i] == '\'' && i + 2 < source.size()) {  // skip character literals
            i += source[i + 1] == '\\' ? 3 : 2;
            continue;
        }
        if (source[i] != '"') continue;
        std::string value;
        std::size_t j = i + 1;
        // A string stops at its closing quote or at the end of the line; one cut off by a line end
        // is not kept.
        for (; j < source.size() && source[j] != '"' && source[j] != '\n'; ++j) {
            if (source[j] != '\\' || j + 1 >= source.size()) {
                value += source[j];
                continue;
            }
            const char e = source[++j];
            if (e == 'n')
                value += '\n';
            else if (e == 't')
                value += '\t';
            else if (e == 'r')
                value += '\r';
            else if (e == '0')
                value += '\0';
            else if (e == 'x') {
                // Reads at most two hex digits; for example \xff becomes one byte of value 255.
                std::size_t k = j + 1;
                unsigned v = 0;
                while (k < source.size() && k < j + 3 &&
                       std::isxdigit(static_cast<unsigned char>(source[k])))
                    v = v * 16 +
                        static_cast<unsigned>(std::stoi(std::string(1, source[k++]), nullptr, 16));
                value += static_cast<char>(v);
                // Leaves j on the last digit read, so the loop's ++j goes on from the next
                // character.
                j = k - 1;
            } else {
                value += e;
            }
        }
        if (j < source.size() && source[j] == '"') out.insert(value);
        // The scan goes on after the closing quote, or after the line end that cut the string off.
        i = j;
    }
}

// The single-quoted strings of a Perl or Python table.
void quoted_literals(const std::string& source, std::set<std::string>& out) {
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '\'') continue;
        std::string value;
        std::size_t j = i + 1;
        for (; j < source.size() && source[j] != '\'' && source[j] != '\n'; ++j) {
            if (source[j] == '\\' && j + 1 < source.size() &&
                (source[j + 1] == '\\' || source[j + 1] == '\''))
                ++j;
            value += source[j];
        }
        if (j < source.size() && source[j] == '\'') out.insert(value);
        i = j;
    }
}

TEST(BoostAgreement, EveryStringInTheTests) {
    // A std::set, so a pattern that appears in several tests is judged only once.
    std::set<std::string> strings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KESTRUNE_TESTS_DIR)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".pl" && ext != ".py") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (ext == ".cpp" || ext == ".h")
            cpp_literals(text.str(), strings);
        else
            quoted_literals(text.str(), strings);
    }
    std::size_t judged = 0;
    for (const std::string& s : strings) {
        // disagreement requires valid UTF-8 without NUL, so strings outside that are skipped and
        // not counted.
        if (s.find('\0') != std::string::npos || !valid_utf8(s)) continue;
        ++judged;
        for (const bool case_sensitive : {true, false})
            EXPECT_EQ(testing::disagreement(s, case_sensitive), "")
                << "pattern: " << s << (case_sensitive ? "" : " (ignoring case)");
    }
    // If the directory scan found no test tables, too few strings would be judged and this check
    // would fail.
    EXPECT_GT(judged, 1000u);  // the scan found the tables
}

}  // namespace
}  // namespace kestrune::syntax
