// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// C++ code for a pattern, for three engines, with what each engine reads differently. Everything
// about the pattern comes from its syntax tree.
#pragma once

#include <syntax/tree.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::codegen {

enum class engine : std::uint8_t {
    boost,      ///< `boost::u32regex` over UTF-8 with ICU: as this program matches
    std_regex,  ///< `std::regex`, ECMAScript, over the UTF-8 bytes
    qt,         ///< `QRegularExpression` (PCRE2) over UTF-16
};

/// "boost", "std", "qt": the names the command line takes.
[[nodiscard]] std::string_view engine_name(engine e);
[[nodiscard]] std::optional<engine> engine_named(std::string_view name);

/// What an engine does with a construct of the pattern.
enum class verdict : std::uint8_t {
    differs,  ///< the code compiles and runs, but matches differently on some texts
    cannot,   ///< the engine cannot express it: no code is given
};

enum class difference_kind : std::uint8_t {
    lookbehind,
    possessive,
    atomic,
    inline_options,   ///< `(?i)`, `(?s:…)` inside the pattern
    named_group,      ///< `(?<name>…)`, `\k<name>`
    repeated_name,    ///< two groups of one name
    property,         ///< `\p{…}`
    unicode_classes,  ///< `\w \d \s \b`, POSIX classes: ASCII only
    engine_class,     ///< a class this engine does not know (`\h`, `\l`, `[[:unicode:]]`…)
    collation,        ///< `[=a=]`, `[.a.]`
    bytes,            ///< `.`, negated sets and empty matches step through bytes, not characters
    wide_literal,     ///< a non-ASCII character in a set or under a quantifier
    case_folding,     ///< ignoring case knows ASCII letters only
    dot_newline,      ///< "." does not match a line break
    dollar_newline,   ///< "$" also matches before a final line break
    text_anchors,     ///< `\A \z \Z`
    word_anchors,     ///< `\< \>`
    search_start,     ///< `\G`
    keep_out,         ///< `\K`
    newline_escape,   ///< `\R`
    grapheme,         ///< `\X`
    recursion,
    conditional,
    branch_reset,
    verb,
    backreference_form,  ///< `\g1`, `\g{-1}`, `\k<n>`…
    escape,       ///< a character escape the engine does not know (`\e`, `\x{…}`, `\N{…}`)
    quoting,      ///< `\Q…\E`
    comment,      ///< `(?#…)`, or white space and `#` under `x`
    replacement,  ///< a part of the replacement the engine cannot express
};

struct difference {
    difference_kind kind = difference_kind::bytes;
    verdict how = verdict::differs;
    std::string text;  ///< Chinese, for the user
    syntax::span where;

    friend bool operator==(const difference&, const difference&) = default;
};

/// A pattern with the program's options, and a replacement (Boost's format) when one is set.
struct code_request {
    std::string pattern;
    bool case_sensitive = true;
    bool multi_line = true;
    std::optional<std::string> replacement;
};

struct generated {
    std::string error;  ///< set when the pattern does not parse; nothing else is then
    std::vector<difference> differences;
    std::string code;  ///< empty when the engine cannot express the pattern
};

/// What `e` reads differently from this program or cannot express, one entry a kind, in the
/// order the kinds first stand in the pattern.
[[nodiscard]] std::vector<difference> differences(engine e, const syntax::tree& t,
                                                  const std::optional<std::string>& replacement);

/// The pattern's code for `e`: a function `find_all(text)` returning every match's groups as
/// byte offsets and lengths in the UTF-8 text (and `replace_all(text)` with a replacement).
/// With `with_main`, a complete program whose `main` prints the matches in the file named by its
/// first argument as regex-findall prints them.
[[nodiscard]] generated generate(engine e, const code_request& request, bool with_main = false);

/// `text` as a C++ raw string literal whose delimiter `text` does not hold as `)delim"`.
[[nodiscard]] std::string raw_string_literal(std::string_view text);

}  // namespace kestrune::codegen
