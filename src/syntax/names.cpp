// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "names.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace kestrune::syntax::detail {

namespace {

// The matcher's own class names.
constexpr std::array<std::string_view, 21> own_class_names = {
    "alnum", "alpha", "blank", "cntrl", "d",       "digit", "graph", "h", "l",    "lower", "print",
    "punct", "s",     "space", "u",     "unicode", "upper", "v",     "w", "word", "xdigit"};

// The general-category names the matcher takes from ICU, sorted.
constexpr std::array<std::string_view, 76> category_names = {"any",
                                                             "ascii",
                                                             "assigned",
                                                             "c*",
                                                             "cc",
                                                             "cf",
                                                             "closepunctuation",
                                                             "cn",
                                                             "co",
                                                             "connectorpunctuation",
                                                             "control",
                                                             "cs",
                                                             "currencysymbol",
                                                             "dashpunctuation",
                                                             "decimaldigitnumber",
                                                             "enclosingmark",
                                                             "finalpunctuation",
                                                             "format",
                                                             "initialpunctuation",
                                                             "l*",
                                                             "letter",
                                                             "letternumber",
                                                             "lineseparator",
                                                             "ll",
                                                             "lm",
                                                             "lo",
                                                             "lowercaseletter",
                                                             "lt",
                                                             "lu",
                                                             "m*",
                                                             "mark",
                                                             "mathsymbol",
                                                             "mc",
                                                             "me",
                                                             "mn",
                                                             "modifierletter",
                                                             "modifiersymbol",
                                                             "n*",
                                                             "nd",
                                                             "nl",
                                                             "no",
                                                             "nonspacingmark",
                                                             "notassigned",
                                                             "number",
                                                             "openpunctuation",
                                                             "other",
                                                             "otherletter",
                                                             "othernumber",
                                                             "otherpunctuation",
                                                             "othersymbol",
                                                             "p*",
                                                             "paragraphseparator",
                                                             "pc",
                                                             "pd",
                                                             "pe",
                                                             "pf",
                                                             "pi",
                                                             "po",
                                                             "privateuse",
                                                             "ps",
                                                             "punctuation",
                                                             "s*",
                                                             "sc",
                                                             "separator",
                                                             "sk",
                                                             "sm",
                                                             "so",
                                                             "spaceseparator",
                                                             "spacingcombiningmark",
                                                             "surrogate",
                                                             "symbol",
                                                             "titlecase",
                                                             "titlecaseletter",
                                                             "uppercaseletter",
                                                             "z*",
                                                             "zl"};
// Holds the two names that follow "zl" in the sorted category list. known_as_written searches this
// array after category_names, so together the two arrays form the full list of 78 names.
constexpr std::array<std::string_view, 2> category_names_tail = {"zp", "zs"};

// The POSIX collating names, each standing for the character of its index.
constexpr std::array<std::string_view, 128> posix_collating_names = {"NUL",
                                                                     "SOH",
                                                                     "STX",
                                                                     "ETX",
                                                                     "EOT",
                                                                     "ENQ",
                                                                     "ACK",
                                                                     "alert",
                                                                     "backspace",
                                                                     "tab",
                                                                     "newline",
                                                                     "vertical-tab",
                                                                     "form-feed",
                                                                     "carriage-return",
                                                                     "SO",
                                                                     "SI",
                                                                     "DLE",
                                                                     "DC1",
                                                                     "DC2",
                                                                     "DC3",
                                                                     "DC4",
                                                                     "NAK",
                                                                     "SYN",
                                                                     "ETB",
                                                                     "CAN",
                                                                     "EM",
                                                                     "SUB",
                                                                     "ESC",
                                                                     "IS4",
                                                                     "IS3",
                                                                     "IS2",
                                                                     "IS1",
                                                                     "space",
                                                                     "exclamation-mark",
                                                                     "quotation-mark",
                                                                     "number-sign",
                                                                     "dollar-sign",
                                                                     "percent-sign",
                                                                     "ampersand",
                                                                     "apostrophe",
                                                                     "left-parenthesis",
                                                                     "right-parenthesis",
                                                                     "asterisk",
                                                                     "plus-sign",
                                                                     "comma",
                                                                     "hyphen",
                                                                     "period",
                                                                     "slash",
                                                                     "zero",
                                                                     "one",
                                                                     "two",
                                                                     "three",
                                                                     "four",
                                                                     "five",
                                                                     "six",
                                                                     "seven",
                                                                     "eight",
                                                                     "nine",
                                                                     "colon",
                                                                     "semicolon",
                                                                     "less-than-sign",
                                                                     "equals-sign",
                                                                     "greater-than-sign",
                                                                     "question-mark",
                                                                     "commercial-at",
                                                                     "A",
                                                                     "B",
                                                                     "C",
                                                                     "D",
                                                                     "E",
                                                                     "F",
                                                                     "G",
                                                                     "H",
                                                                     "I",
                                                                     "J",
                                                                     "K",
                                                                     "L",
                                                                     "M",
                                                                     "N",
                                                                     "O",
                                                                     "P",
                                                                     "Q",
                                                                     "R",
                                                                     "S",
                                                                     "T",
                                                                     "U",
                                                                     "V",
                                                                     "W",
                                                                     "X",
                                                                     "Y",
                                                                     "Z",
                                                                     "left-square-bracket",
                                                                     "backslash",
                                                                     "right-square-bracket",
                                                                     "circumflex",
                                                                     "underscore",
                                                                     "grave-accent",
                                                                     "a",
                                                                     "b",
                                                                     "c",
                                                                     "d",
                                                                     "e",
                                                                     "f",
                                                                     "g",
                                                                     "h",
                                                                     "i",
                                                                     "j",
                                                                     "k",
                                                                     "l",
                                                                     "m",
                                                                     "n",
                                                                     "o",
                                                                     "p",
                                                                     "q",
                                                                     "r",
                                                                     "s",
                                                                     "t",
                                                                     "u",
                                                                     "v",
                                                                     "w",
                                                                     "x",
                                                                     "y",
                                                                     "z",
                                                                     "left-curly-bracket",
                                                                     "vertical-line",
                                                                     "right-curly-bracket",
                                                                     "tilde",
                                                                     "DEL"};

// Two-letter collating elements.
constexpr std::array<std::string_view, 21> digraph_names = {
    "ae", "Ae", "AE", "ch", "Ch", "CH", "ll", "Ll", "LL", "ss", "Ss",
    "SS", "nj", "Nj", "NJ", "dz", "Dz", "DZ", "lj", "Lj", "LJ"};

// Compares a name held as code points (any value, negative ones too) with an ASCII name.
bool same(const std::u32string_view name, std::string_view ascii) {
    // Equal only when the lengths match and each code point equals the char at the same place,
    // with the char first converted to char32_t. Every known name is plain ASCII, so a code point
    // above 0x7F never matches any of them. That includes the huge values a negative signed byte
    // becomes in is_class_name.
    return name.size() == ascii.size() &&
           std::equal(name.begin(), name.end(), ascii.begin(),
                      [](char32_t a, char b) { return a == static_cast<char32_t>(b); });
}

// A linear search of the matcher's own names and both category arrays, with case and punctuation
// taken exactly as written. Every listed name is lower case, so "Alpha" or "x-digit" fail here and
// are found only by the retry in is_class_name.
bool known_as_written(std::u32string_view name) {
    const auto matches = [name](std::string_view known) { return same(name, known); };
    return std::any_of(own_class_names.begin(), own_class_names.end(), matches) ||
           std::any_of(category_names.begin(), category_names.end(), matches) ||
           std::any_of(category_names_tail.begin(), category_names_tail.end(), matches);
}

}  // namespace

// Declared ahead so that collating_element, which caches its results, can call it before its
// definition below.
std::u32string look_up_collating_element(std::u32string_view name);

// A name counts if it is known as written or, failing that, after the retry below. For example,
// "Alpha" fails the first test but passes the second once lowered to "alpha".
bool is_class_name(std::u32string_view name) {
    if (known_as_written(name)) return true;
    // As the matcher retries: each code point lowered and cut to one (signed) byte, with white
    // space, "-" and "_" left out.
    std::u32string folded;
    // Each point goes through ICU lowering, then only its low byte is kept, read as signed. ASCII
    // letters simply lower, so "X-Digit" becomes "xdigit" once the "-" is dropped. Points beyond
    // ASCII lose their high bits: U+0164 lowers to U+0165 and keeps 0x65, the letter "e". A low
    // byte of 0x80 or more turns negative, and kept in the string it matches no known name.
    for (const char32_t c : name) {
        const auto lowered = static_cast<signed char>(u_tolower(static_cast<UChar32>(c)));
        const auto kept = static_cast<char32_t>(static_cast<std::int32_t>(lowered));
        // White space is tested on the cut-down byte, not the original point. So U+4E20, which has
        // no lower case and whose low byte 0x20 is a space, is dropped like a real space.
        if (u_isspace(static_cast<UChar32>(static_cast<std::int32_t>(lowered))) || lowered == '-' ||
            lowered == '_')
            continue;
        folded.push_back(kept);
    }
    // A name made only of white space, "-" and "_", such as "-_", leaves nothing and is rejected
    // rather than compared as an empty name.
    return !folded.empty() && known_as_written(folded);
}

// Resolves a collating-element name to the text it stands for, or to an empty string when unknown,
// through a per-thread cache in front of look_up_collating_element.
std::u32string collating_element(std::u32string_view name) {
    // One character stands for itself whichever way the matcher looks it up (no Unicode name is
    // one character long, and the one-letter POSIX names are the letters), and ICU's name search
    // is slow: skip it.
    if (name.size() == 1) return std::u32string(name);
    // Names come again and again while a pattern is typed.
    thread_local std::map<std::u32string, std::u32string, std::less<>> known;
    if (const auto found = known.find(name); found != known.end()) return found->second;
    // A miss costs a full lookup, including ICU's name search.
    std::u32string result = look_up_collating_element(name);
    // The cache is dropped whole once it exceeds 256 entries, just before the new entry goes in.
    // At 256 entries nothing is cleared and the insert makes 257; the next miss clears the cache
    // and leaves 1.
    if (known.size() > 256) known.clear();
    // Unknown names are cached too, as empty strings, so a repeated bad name also skips ICU.
    known.emplace(name, result);
    return result;
}

// Tries, in order, ICU's Unicode character names, ICU's extended names, the POSIX names and the
// digraphs, and returns the first hit. A name holding any point above 0x7F skips all four. A
// one-point name left unresolved stands for itself, and anything else left unresolved gives an
// empty string.
std::u32string look_up_collating_element(std::u32string_view name) {
    std::u32string result;
    const bool ascii = std::all_of(name.begin(), name.end(), [](char32_t c) { return c <= 0x7f; });
    if (ascii) {
        // Every point is at most 0x7F here, so narrowing each one to char leaves it unchanged for
        // ICU's char-based lookup.
        std::string s(name.begin(), name.end());
        for (const UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_EXTENDED_CHAR_NAME}) {
            // The status is reset for each try, because ICU functions return at once when handed a
            // status that already holds an error.
            UErrorCode status = U_ZERO_ERROR;
            const UChar32 c = u_charFromName(choice, s.c_str(), &status);
            // ICU reports failure through status. Only on success is c a real code point, which is
            // returned as one-point text.
            if (U_SUCCESS(status)) return std::u32string(1, static_cast<char32_t>(c));
        }
        for (std::size_t i = 0; i < posix_collating_names.size(); ++i)
            if (posix_collating_names[i] == s) return std::u32string(1, static_cast<char32_t>(i));
        for (const std::string_view digraph : digraph_names)
            if (digraph == s) return std::u32string(digraph.begin(), digraph.end());
    }
    if (name.size() == 1) result.push_back(name.front());
    return result;
}

// Returns ICU's digit value of c in radix, which is -1 when c is not a digit or its value is not
// below the radix. The radix is narrowed to int8_t, so it must fit there.
int digit_value(char32_t c, int radix) {
    return u_digit(static_cast<UChar32>(c), static_cast<std::int8_t>(radix));
}

// True for anything ICU files under general category Z (space, line and paragraph separators) or
// that u_isspace accepts. Either test alone is enough.
bool is_space(char32_t c) {
    const auto point = static_cast<UChar32>(c);
    return (U_GET_GC_MASK(point) & U_GC_Z_MASK) != 0 || u_isspace(point);
}

// Counts line feed, carriage return, form feed, U+2028, U+2029 and U+0085. The last three compare
// only the low 16 bits of c, so a point above 0xFFFF whose low bits match also counts: U+12028 has
// low bits 0x2028.
bool is_separator(char32_t c) {
    const auto low = static_cast<std::uint16_t>(c);
    return c == U'\n' || c == U'\r' || c == U'\f' || low == 0x2028 || low == 0x2029 || low == 0x85;
}

// Simple default case folding maps one code point to one code point, for example U+0041 'A' to
// U+0061 'a'. So a literal run folded point by point keeps its length.
char32_t fold_case(char32_t c) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

}  // namespace kestrune::syntax::detail
