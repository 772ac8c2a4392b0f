// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/class_table_traits.h>
#include <search/pattern.h>

#include <boost/regex/icu.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::search {
namespace {

using detail::class_table_traits;
using mask_type = class_table_traits::char_class_type;

std::vector<UChar32> points_of(std::string_view text) {
    return {boost::u8_to_u32_iterator<const char*>(text.data()),
            boost::u8_to_u32_iterator<const char*>(text.data() + text.size())};
}

// Every class name a pattern may write ("\w", "[[:alpha:]]", "\p{Lu}", "\p{Han}" is a script
// and no class), each as Boost looks it up.
std::vector<mask_type> named_masks() {
    const boost::icu_regex_traits base;
    std::vector<mask_type> masks;
    for (const char* name :
         {"w",         "s",     "d",      "l",      "u",       "h",           "v",     "alpha",
          "alnum",     "blank", "cntrl",  "digit",  "graph",   "lower",       "print", "punct",
          "space",     "upper", "xdigit", "word",   "unicode", "any",         "ascii", "L",
          "Lu",        "Ll",    "Lo",     "Nd",     "Number",  "Punctuation", "Pc",    "Symbol",
          "Separator", "Zs",    "Zl",     "Zp",     "Other",   "Cc",          "Cf",    "Co",
          "Cn",        "Mn",    "Mark",   "Letter", "Number"}) {
        const std::vector<UChar32> text = points_of(name);
        const mask_type mask = base.lookup_classname(text.data(), text.data() + text.size());
        EXPECT_NE(mask, 0u) << name;
        masks.push_back(mask);
    }
    masks.push_back(masks[0] | masks[1]);  // [\w\s]
    masks.push_back(masks[2] | masks[5]);  // [\d\h]
    return masks;
}

// The table answers every class check as Boost's own traits do: every code point it holds and
// a sample of those beyond, each single bit of a mask and every mask a class name gives (a set's
// mask is a union of them).
TEST(ClassTableTraits, AnswersAsBoostsTraitsForEveryCodePointAndMask) {
    const boost::icu_regex_traits base;
    const class_table_traits table;
    const std::vector<mask_type> masks = named_masks();
    std::size_t wrong = 0;
    for (UChar32 c = -1; c <= 0x110000; c += c < class_table_traits::table_end ? 1 : 97) {
        for (int bit = 0; bit < 64; ++bit) {
            const mask_type mask = mask_type{1} << bit;
            if (table.isctype(c, mask) != base.isctype(c, mask) && ++wrong < 5)
                ADD_FAILURE() << "U+" << std::hex << c << " bit " << std::dec << bit;
        }
        for (const mask_type mask : masks)
            if (table.isctype(c, mask) != base.isctype(c, mask) && ++wrong < 5)
                ADD_FAILURE() << "U+" << std::hex << c << " mask " << mask;
    }
    EXPECT_EQ(wrong, 0u);
}

struct boost_match {
    std::ptrdiff_t offset;
    std::ptrdiff_t length;
    friend bool operator==(const boost_match&, const boost_match&) = default;
    friend std::ostream& operator<<(std::ostream& out, const boost_match& m) {
        return out << m.offset << '+' << m.length;
    }
};

// Every match stock u32regex finds, as byte offsets.
std::vector<boost_match> stock_matches(std::string_view pattern, std::string_view text,
                                       bool case_sensitive) {
    const std::vector<UChar32> points = points_of(pattern);
    const auto flags = case_sensitive
                           ? boost::regex_constants::perl
                           : boost::regex_constants::perl | boost::regex_constants::icase;
    const boost::u32regex regex = boost::make_u32regex(points.begin(), points.end(), flags);
    std::vector<boost_match> found;
    using iterator = boost::u32regex_iterator<const char*>;
    for (iterator it(text.data(), text.data() + text.size(), regex), end; it != end; ++it)
        found.push_back({(*it)[0].first - text.data(), (*it)[0].second - (*it)[0].first});
    return found;
}

// The engine's plain path, which runs the table's traits, finds what stock u32regex finds over
// a text of many scripts, spaces, digits and characters beyond 0xFFFF.
TEST(ClassTableTraits, PlainPathMatchesAsStockU32Regex) {
    const std::string text =
        "word_1 Straße Straße ÉCOLE x\t\u00a0y\u3000z\u2028next\u2029para\r\n"
        "日本語テキスト 한국어 ١٢٣ ０１２ 0x1F aF\u000b\u0085 (note) "
        "\U0001D400\U0001D7D8 \U0001F600\U00020000 ᠎ \u200b_a_ ǅ ⅷ ⁵ ‿ 2026-12-16";
    const struct {
        const char* pattern;
        bool case_sensitive;
    } rows[] = {
        {R"(\w+)", true},
        {R"(\s+)", true},
        {R"(\d+)", true},
        {R"(\b\w+\b)", true},
        {R"(\B.)", true},
        {R"([[:alpha:]]+)", true},
        {R"([\w\s]+)", true},
        {R"(\h+)", true},
        {R"(\v)", true},
        {R"(\p{L}+)", true},
        {R"(\p{Nd}+)", true},
        {R"([^\W\d]+)", true},
        {R"([[:xdigit:]]+)", true},
        {R"([[:punct:]])", true},
        {R"([[:upper:]]+)", false},
        {R"((\w+)\s+\1)", true},
        {R"([[:blank:]])", true},
        {R"([\p{Lu}\d])", true},
        {R"(\<\w)", true},
        {R"([[:unicode:]]+)", true},
        {R"([[:cntrl:]])", true},
        // Sets of classes alone, which the engine answers without Boost's set check: negated,
        // with a negated class inside, and under the case option.
        {R"(\W+)", true},
        {R"([^\w\s]+)", true},
        {R"([\W\d]+)", true},
        {R"([^\W]+)", true},
        {R"(\S+)", false},
        {R"([^[:lower:]\s]+)", false},
        {R"([[:lower:]]+)", false},
        // The case option folds the character first: "ǅ" (a title-case letter) folds to "ǆ".
        {R"(\P{Lt}+)", false},
        {R"([^\p{Lt}]+)", false},
    };
    for (const auto& row : rows) {
        const compile_result compiled = pattern::compile(row.pattern, row.case_sensitive);
        ASSERT_TRUE(compiled) << row.pattern;
        const result_set found =
            compiled.compiled->search_all(text, true, {}, layer_choice::only(matcher_layer::plain));
        ASSERT_EQ(found.layer(), matcher_layer::plain);
        std::vector<boost_match> ours;
        for (std::size_t i = 0; i < found.size(); ++i)
            ours.push_back({found.whole(i).offset, found.whole(i).length});
        EXPECT_EQ(ours, stock_matches(row.pattern, text, row.case_sensitive)) << row.pattern;
        EXPECT_FALSE(ours.empty()) << row.pattern;
    }
}

}  // namespace
}  // namespace kestrune::search
