// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_file.h"

#include <cstring>

namespace kestrune::files {

void to_text_box_line_breaks(std::string& text) {
    // Most texts have nothing to change: find the first place before writing anything.
    std::size_t in = 0;
    const std::size_t size = text.size();
    const auto breaks_here = [&](std::size_t i) {
        const char c = text[i];
        if (c == '\r') return true;
        if (c != '\xE2' && c != '\xEF') return false;
        if (i + 2 >= size) return false;
        return (c == '\xE2' && text[i + 1] == '\x80' && text[i + 2] == '\xA9') ||
               (c == '\xEF' && text[i + 1] == '\xB7' && (text[i + 2] == '\x90' || text[i + 2] == '\x91'));
    };
    while (in < size && !breaks_here(in)) ++in;
    std::size_t out = in;
    while (in < size) {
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
    loaded.decoded = decode_owned_bytes(std::move(file.bytes));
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
