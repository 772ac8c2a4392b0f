// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cases/test_case.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::bench {

/// A case text of `bytes` bytes of mixed text: words, numbers, dates, CJK and line breaks,
/// cut at a character's end. The words follow one another in an order drawn from `seed`
/// (splitmix64), so that texts of different seeds differ as the cases of a real list do. A word
/// never follows itself: a pattern such as `(\w+)\s+\1` then finds no match and reads every
/// text to its end, the costliest check.
inline std::string case_text(std::size_t bytes, std::size_t seed) {
    static const char* const words[] = {"alpha ", "2026-12-16 ",       "中文文本 ", "x=42; ",
                                        "Beta\n", "user@example.org ", "9.75 ",     "(note) "};
    std::uint64_t state = seed;
    const auto draw = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    };
    std::string text;
    for (std::uint64_t word = 8, next = 0; text.size() < bytes; word = next) {
        while ((next = draw() % 8) == word) {
        }
        text += words[next];
    }
    text.resize(bytes);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
    return text;
}

/// `count` cases of `bytes` bytes, the four expectations in turn (groups expect "2026" of
/// group 1).
inline std::vector<cases::test_case> case_list(std::size_t count, std::size_t bytes) {
    std::vector<cases::test_case> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto kind = static_cast<cases::expectation>(i % 4);
        list.push_back({case_text(bytes, i), kind,
                        kind == cases::expectation::group_equals ? "1" : "", "2026"});
    }
    return list;
}

}  // namespace kestrune::bench
