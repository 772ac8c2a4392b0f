// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <text/text_positions.h>
#include <text/utf8_validity.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::text {
namespace {

// `valid` is a std::function so the public entry point and each detail variant fit one table.
// `name` only labels failure messages.
struct check {
    const char* name;
    std::function<bool(std::string_view)> valid;
};

// Every way of checking this machine runs, and the one is_valid_utf8 chooses.
std::vector<check> checks() {
    // "chosen" exercises whatever is_valid_utf8 dispatches to. "portable" and "sse2" are called on
    // every run of this test, while "avx2" is added only when has_avx2 returns true.
    std::vector<check> made{{"chosen", is_valid_utf8},
                            {"portable", detail::is_valid_utf8_portable},
                            {"sse2", detail::is_valid_utf8_sse2}};
    if (detail::has_avx2()) made.push_back({"avx2", detail::is_valid_utf8_avx2});
    return made;
}

// A sequence's bytes and whether they are valid UTF-8 when surrounded by valid text.
struct sequence {
    const char* name;
    std::string bytes;
    bool valid;
};

// A function-local static, built on first use and shared by every test. Valid rows sit at the
// first and last code point of each length and on both sides of the surrogate gap. Literals like
// "\xc3" "a" are split because "\xc3a" would read as a single hex escape.
const std::vector<sequence>& sequences() {
    static const std::vector<sequence> table = {
        {"U+0080", "\xc2\x80", true},
        {"U+07FF", "\xdf\xbf", true},
        {"U+0800", "\xe0\xa0\x80", true},
        {"U+4E2D", "\xe4\xb8\xad", true},
        {"U+D7FF", "\xed\x9f\xbf", true},
        {"U+E000", "\xee\x80\x80", true},
        {"U+FFFF", "\xef\xbf\xbf", true},
        {"U+10000", "\xf0\x90\x80\x80", true},
        {"U+1F600", "\xf0\x9f\x98\x80", true},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"overlong C0", "\xc0\x80", false},
        {"overlong C1", "\xc1\xbf", false},
        {"overlong E0 80", "\xe0\x80\x80", false},
        {"overlong E0 9F", "\xe0\x9f\xbf", false},
        {"overlong F0 80", "\xf0\x80\x80\x80", false},
        {"overlong F0 8F", "\xf0\x8f\xbf\xbf", false},
        {"surrogate D800", "\xed\xa0\x80", false},
        {"surrogate DFFF", "\xed\xbf\xbf", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"lead F5", "\xf5\x80\x80\x80", false},
        {"lead F8", "\xf8\x88\x80\x80\x80", false},
        {"byte FF", "\xff", false},
        {"byte FE", "\xfe", false},
        {"lone continuation", "\x80", false},
        {"continuation BF", "\xbf", false},
        {"extra continuation", "\xe4\xb8\xad\xbf", false},
        {"lead then lead", "\xc3\xc3\xa9", false},
        {"two bytes cut by ASCII",
         "\xc3"
         "a",
         false},
        {"three bytes cut by ASCII",
         "\xe4\xb8"
         "a",
         false},
        {"four bytes cut by ASCII",
         "\xf0\x9f\x98"
         "a",
         false},
        {"four bytes cut by a lead", "\xf0\x9f\x98\xc3\xa9", false},
    };
    return table;
}

// Text before a sequence: ASCII, or characters of every length cut to `size` bytes with ASCII.
std::string before(std::size_t size, bool ascii) {
    // Each piece added is at most 4 bytes, and the loop adds one only while it still fits. So
    // text.size() never exceeds size and the padding count cannot wrap. For size 10 with mixed
    // text, é, 中 and 😀 fill 9 bytes and one 'x' pads to 10. A size below 4 gives only x's.
    std::string text;
    const std::string_view mixed[] = {"\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "a"};
    for (std::size_t i = 0; !ascii && text.size() + 4 <= size; ++i) text += mixed[i % 4];
    return text + std::string(size - text.size(), 'x');
}

// Every check, row, offset from 0 to 100, kind of leading text, and trailing length is combined.
// Since the leading and trailing text are always valid, the row alone decides the expected answer.
TEST(Utf8Validity, EverySequenceAtEveryOffsetAroundBlockEdges) {
    for (const check& c : checks()) {
        for (const sequence& s : sequences()) {
            for (std::size_t offset = 0; offset <= 100; ++offset) {
                for (const bool ascii : {true, false}) {
                    const std::string lead = before(offset, ascii);
                    // A trailing length of 0 puts the sequence at the very end of the text, 1 puts
                    // it one byte before the end, and 40 gives it a run of ASCII after it.
                    for (const std::size_t after :
                         {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
                        const std::string text = lead + s.bytes + std::string(after, 'y');
                        ASSERT_EQ(c.valid(text), s.valid)
                            << c.name << ": " << s.name << " at " << offset << ", "
                            << (ascii ? "ASCII" : "mixed") << " before, " << after << " after";
                    }
                }
            }
        }
    }
}

// Every prefix of a valid row ending the text must be rejected. Even offsets lead with ASCII and
// odd offsets with mixed text.
TEST(Utf8Validity, SequencesCutAtTheEndAreNot) {
    for (const check& c : checks()) {
        for (const sequence& s : sequences()) {
            if (!s.valid) continue;
            // A cut runs from 1 to size - 1 bytes. The table has no single-byte rows, so every
            // valid row is cut at least once.
            for (std::size_t cut = 1; cut < s.bytes.size(); ++cut) {
                for (std::size_t offset = 0; offset <= 70; ++offset) {
                    const std::string text =
                        before(offset, offset % 2 == 0) + s.bytes.substr(0, cut);
                    ASSERT_FALSE(c.valid(text))
                        << c.name << ": " << s.name << " cut to " << cut << " bytes at " << offset;
                }
            }
        }
    }
}

TEST(Utf8Validity, EveryWayAgreesWithTheDecoderOnRandomBytes) {
    // Bytes drawn from ASCII, continuations and every kind of lead, so that most texts hold a
    // few well-formed characters before a fault or none at all.
    const unsigned char alphabet[] = {'a',  ' ',  0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                      0xa0, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0, 0xe4, 0xed,
                                      0xef, 0xf0, 0xf3, 0xf4, 0xf5, 0xff};
    // A fixed seed makes the same 20000 texts on every run, so a failing round can be repeated.
    std::mt19937 random(23);
    const auto all = checks();
    for (int round = 0; round < 20000; ++round) {
        // Texts are 0 to 79 bytes of 'a', and roughly one byte in three is replaced from the
        // alphabet.
        std::string text(random() % 80, 'a');
        for (char& c : text)
            if (random() % 3 == 0) c = static_cast<char>(alphabet[random() % sizeof alphabet]);
        // The portable check is the reference here, which the table-driven tests above hold to the
        // expected answers; the other ways must agree with it.
        const bool expected = detail::is_valid_utf8_portable(text);
        for (const check& c : all)
            ASSERT_EQ(c.valid(text), expected) << c.name << " round " << round;
    }
}

}  // namespace
}  // namespace kestrune::text
