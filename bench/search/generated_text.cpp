// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "generated_text.h"

#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrune::bench {

namespace {

// xorshift64*: the same text on every machine and every run.
class random_source {
public:
    // These are xorshift shifts followed by a multiply. A nonzero state never becomes zero under
    // the shifts, and the seed below is nonzero.
    std::uint64_t next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1DULL;
    }
    // `n` must be nonzero. The modulo slightly favours small values, which is of no consequence
    // for test text.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    // Every `random_source` starts from this state, so equal arguments to `generated_text` always
    // give the same text.
    std::uint64_t m_state = 0x9E3779B97F4A7C15ULL;
};

// "the" appears twice, so it is drawn twice as often. The three spellings of error make
// case-sensitive and case-insensitive searches find different counts.
constexpr std::array<std::string_view, 24> words = {
    "the",  "quick",  "brown",   "fox",     "jumps", "over",   "lazy",  "dog",
    "The",  "server", "request", "timeout", "value", "result", "match", "pattern",
    "text", "error",  "Error",   "ERROR",   "warn",  "info",   "user",  "the"};

constexpr std::array<std::string_view, 6> hosts = {
    "example.com", "mail.example.org", "kestrune.cn", "test-host.net", "a.b.c.io", "qq.com"};

// Common Chinese characters, all in U+4E00..U+9FA5.
constexpr std::string_view han_pool =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子"
    "说产种"
    "面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点"
    "从业本去"
    "把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么"
    "利比或但"
    "质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文"
    "总次品式"
    "活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做"
    "必战先回"
    "则任取据处府研究表达正则测试搜索匹配结果文本内容模式";

// `pool_size` and the slicing below depend on this. A character of any other length in the pool
// would shift every later slice off character boundaries.
constexpr std::size_t han_bytes = 3;  // every character of the pool is three bytes long

void append_han_run(std::string& out, random_source& random, std::size_t characters) {
    const std::size_t pool_size = han_pool.size() / han_bytes;
    for (std::size_t i = 0; i < characters; ++i)
        out.append(han_pool.substr(random.below(pool_size) * han_bytes, han_bytes));
}

// Writes exactly `width` digits, padding with zeros and dropping higher digits: 7 at width 2 gives
// "07", and 12345 at width 3 gives "345".
void append_number(std::string& out, std::uint64_t value, std::size_t width) {
    std::string digits(width, '0');
    for (std::size_t i = width; i-- > 0; value /= 10)
        digits[i] = static_cast<char>('0' + value % 10);
    out += digits;
}

// One ASCII token; returns the number of characters appended.
std::size_t append_ascii_token(std::string& out, random_source& random) {
    const std::size_t before = out.size();
    // Of 16 equal chances, 1 gives a date, 1 an e-mail address, 2 a number and 12 a word.
    switch (random.below(16)) {
        case 0:  // a date
            // Years run from 1990 to 2029, months from 1 to 12 and days only up to 28, so every
            // date is a real calendar day.
            append_number(out, 1990 + random.below(40), 4);
            out += '-';
            append_number(out, 1 + random.below(12), 2);
            out += '-';
            append_number(out, 1 + random.below(28), 2);
            break;
        case 1:  // an e-mail address
            out += words[random.below(words.size())];
            out += random.below(2) ? "." : "+";
            out += words[random.below(words.size())];
            out += '@';
            out += hosts[random.below(hosts.size())];
            break;
        case 2:
        case 3:  // a number
            // A width below the number of digits keeps only the low digits: 4821 at width 2
            // becomes "21".
            append_number(out, random.below(100000), 1 + random.below(5));
            break;
        default:
            out += words[random.below(words.size())];
            break;
    }
    out += random.below(8) == 0 ? ", " : " ";
    // Everything appended here is ASCII, so the byte count equals the character count.
    return out.size() - before;
}

}  // namespace

std::string generated_text(std::size_t bytes, double chinese_share) {
    random_source random;
    std::string text;
    text.reserve(bytes + 256);
    std::size_t characters = 0;
    std::size_t han_characters = 0;
    std::size_t line_characters = 0;
    // The loop may pass `bytes` by one token or run plus a line break, which the 256 extra bytes
    // reserved above cover.
    while (text.size() < bytes) {
        // Chinese is added whenever its share, counting the next character, would fall short of
        // the target. For example, with share 0.2 and 1 Han in 10 characters, 1 < 0.2 × 11 = 2.2,
        // so a run follows. A share of 0 never adds Chinese.
        const bool need_han = static_cast<double>(han_characters) <
                              chinese_share * static_cast<double>(characters + 1);
        if (need_han) {
            const std::size_t run = 2 + random.below(12);
            append_han_run(text, random, run);
            // The full-width comma counts as one character but not as Han, so the share is
            // measured over the Han characters only.
            text += "，";
            characters += run + 1;
            han_characters += run;
            line_characters += run + 1;
        } else {
            const std::size_t appended = append_ascii_token(text, random);
            characters += appended;
            line_characters += appended;
        }
        // Because the token is appended before this check, a line can run past 64 by up to one
        // token or run.
        if (line_characters >= 80 - 16) {
            text += '\n';
            ++characters;
            line_characters = 0;
        }
    }
    return text;
}

double chinese_share_of(const std::string& text) {
    std::size_t characters = 0;
    std::size_t han = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        // `U8_NEXT` advances `i` past one code point. A malformed sequence gives a negative `c`
        // and is counted as a character but not as Han.
        U8_NEXT(text.data(), i, length, c);
        ++characters;
        if (c >= 0x4E00 && c <= 0x9FA5) ++han;
    }
    // Empty text gives 0 instead of dividing by zero.
    return characters ? static_cast<double>(han) / static_cast<double>(characters) : 0.0;
}

std::string dash_text(std::size_t bytes) {
    constexpr std::string_view alphabet = "ab- \n";
    std::string text(bytes, ' ');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1664525u + 1013904223u;
        // The top 8 bits of each step, taken modulo 5, pick one of the five symbols. The fixed
        // seed gives the same text on every run.
        c = alphabet[(state >> 24) % alphabet.size()];
    }
    return text;
}

}  // namespace kestrune::bench
