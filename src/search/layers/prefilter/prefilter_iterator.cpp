// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefilter_iterator.h"

#include <text/utf8_steps.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "checked_text_iterator.h"

namespace kestrune::search::detail {

using text::is_utf8_continuation;

namespace {

// Bytes looked through between two calls on the step guard.
constexpr std::size_t chunk_bytes = 64 * 1024;

}  // namespace

// Searches forward in chunks of at most chunk_bytes with memchr, calling the step guard after each
// chunk that has no hit. For example, 200 KiB without `c` takes four chunks (64, 64, 64 and 8 KiB)
// and four guard steps.
const char* find_byte(const char* at, const char* last, char c) {
    while (at < last) {
        const auto length = std::min<std::size_t>(chunk_bytes, static_cast<std::size_t>(last - at));
        if (const void* found = std::memchr(at, c, length)) return static_cast<const char*>(found);
        at += length;
        step_guard::step(at);
    }
    return nullptr;
}

// Searches backward one chunk at a time, the chunk just before `at` first, so memrchr's hit is the
// last `c` in the whole range. Chunks nearer `at` have already been searched.
const char* find_byte_back(const char* first, const char* at, char c) {
    while (at > first) {
        const auto length =
            std::min<std::size_t>(chunk_bytes, static_cast<std::size_t>(at - first));
        if (const void* found = memrchr(at - length, c, length))
            return static_cast<const char*>(found);
        at -= length;
        step_guard::step(at);
    }
    return nullptr;
}

// Each step passes one lead byte and then any continuation bytes after it. A count of zero returns
// `at` unchanged, even when `at` is `last`.
const char* code_points_on(const char* at, const char* last, std::size_t count) {
    for (; count > 0; --count) {
        if (at == last) return nullptr;
        do {
            ++at;
        } while (at < last && is_utf8_continuation(*at));
    }
    return at;
}

// There is no lower bound: each step goes back past continuation bytes to a lead byte, relying on
// the stated precondition.
const char* code_points_back(const char* at, std::size_t count) {
    for (; count > 0; --count) {
        do {
            --at;
        } while (is_utf8_continuation(*at));
    }
    return at;
}

}  // namespace kestrune::search::detail
