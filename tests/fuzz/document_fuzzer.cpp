// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Differential target: the document against a plain std::string under the edits, typing,
// pastes, undo, redo and adopted texts the input spells out. Any difference aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document_model.h"

namespace {

/// Reads the input a byte at a time; zeros once it is used up.
struct input_bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    std::uint8_t next() { return at < size ? data[at++] : 0; }
    std::size_t number() { return static_cast<std::size_t>(next()) << 8 | next(); }
};

std::string text_from(input_bytes& in) {
    static constexpr const char* alphabet[] = {"a", "\n", "中", "😀", "é", "b", "\n\n", "xyz"};
    const std::size_t length = in.next() % 12;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[in.next() % 8];
    // Now and then a text longer than a typing chunk.
    if (length == 11) text = std::string(70000, 'p') + text;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input_bytes in{data, size};
    kestrune::document::testing_model::differential_run run(size);
    while (in.at < in.size) {
        const unsigned choice = in.next();
        const std::size_t a = in.number();
        const std::size_t b = in.next();
        const std::string difference = run.step(choice, a, b, text_from(in));
        if (!difference.empty()) {
            std::fprintf(stderr, "document differs: %s\n", difference.c_str());
            std::abort();
        }
    }
    if (const std::string difference = run.check_kept(); !difference.empty()) {
        std::fprintf(stderr, "document differs: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
