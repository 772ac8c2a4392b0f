// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_file.h"

#include <cstring>

#include "text_scan.h"

namespace kestrune::files {

void to_text_box_line_breaks(std::string& text) {
    const std::size_t size = text.size();
    const auto breaks_here = [&](std::size_t i) {
        const char c = text[i];
        if (c == '\r') return true;
        if (i + 2 >= size) return false;
        return (c == '\xE2' && text[i + 1] == '\x80' && text[i + 2] == '\xA9') ||
               (c == '\xEF' && text[i + 1] == '\xB7' &&
                (text[i + 2] == '\x90' || text[i + 2] == '\x91'));
    };
    // Jump from one possible break to the next (most texts have none, or few), moving the
    // stretches between them down over what the breaks took.
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < size) {
        const std::size_t candidate = detail::find_break_candidate(text, in);
        if (out != in) std::memmove(text.data() + out, text.data() + in, candidate - in);
        out += candidate - in;
        in = candidate;
        if (in == size) break;
        if (!breaks_here(in)) {
            text[out++] = text[in++];
            continue;
        }
        if (text[in] == '\r') {
            in += (in + 1 < size && text[in + 1] == '\n') ? 2 : 1;
        } else {
            in += 3;
        }
        text[out++] = '\n';
    }
    text.resize(out);
}

loaded_text load_text_file(const std::filesystem::path& path, std::stop_token stop,
                           read_progress* progress) {
    loaded_text loaded;
    file_bytes file = read_file_bytes(path, stop, progress);
    if (!file) {
        loaded.error = file.error;
        return loaded;
    }
    loaded.decoded = decode_owned_bytes(std::move(file));
    file.bytes = {};  // what is left of the bytes goes before the text is worked on further
    if (stop.stop_requested()) {
        loaded.error = std::make_error_code(std::errc::operation_canceled);
        loaded.decoded = {};
        return loaded;
    }
    to_text_box_line_breaks(loaded.decoded.text);
    return loaded;
}

}  // namespace kestrune::files
