// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sample_text.h"

namespace kestrune::bench {

// Uses the eight pieces above, and it always ends on a whole piece, so the text can run past
// `bytes` by part of one piece.
std::string sampleText(std::size_t bytes) {
    static const char* const pieces[] = {"The quick brown fox jumps over the lazy dog. ",
                                         "正则表达式用于匹配文本中的模式。",
                                         "Order 4711 shipped on 2024-05-17 to Berlin. ",
                                         "我们在二〇二四年五月十七日发货，共计三百件。",
                                         "error: value out of range (code 42)\n",
                                         "中文与English混合排版，第12章第3节。\n",
                                         "Meeting moved to 2025-01-09, room B-204. ",
                                         "天气晴朗，适合外出散步。\n"};
    return sampleText(bytes, pieces);
}

std::string sampleText(std::size_t bytes, std::span<const char* const> pieces) {
    std::string text;
    text.reserve(bytes + 128);
    // A fixed seed gives the same piece order on every run, and `bytes` of 0 returns an empty
    // string.
    unsigned state = 12345;
    while (text.size() < bytes) {
        // This is a linear congruential step, and its unsigned arithmetic wraps on overflow.
        state = state * 1103515245u + 12345u;
        // The high bits are used because this generator's low bits repeat on short cycles.
        text += pieces[(state >> 16) % pieces.size()];
    }
    return text;
}

}  // namespace kestrune::bench
