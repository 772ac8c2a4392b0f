// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "file_reading.h"

namespace kestrune::files {

/// Where a text was cut: at the first NUL or SUB (0x1A) character, as the text box shows no
/// text past it.
struct text_cut {
    std::size_t byte_offset = 0;     ///< in the file
    std::size_t line = 1;            ///< the line the cut is on, counting from 1
    std::size_t bytes_left_out = 0;  ///< from the cut to the end of the file
    char character = '\0';           ///< '\0' or '\x1A'

    friend bool operator==(const text_cut&, const text_cut&) = default;
};

/// A file's text as UTF-8, and how it was read.
struct decoded_text {
    std::string text;
    std::string encoding;   ///< the converter's name: "UTF-8", "UTF-16LE", "GB18030", …
    bool by_bom = false;    ///< the encoding was given by a byte order mark
    bool detected = false;  ///< chosen by the charset detector, not by a BOM or UTF-8 check
    std::optional<text_cut> cut;
    bool looks_binary = false;  ///< its first block holds many NUL or control bytes
    /// The text is known to be well-formed UTF-8: checked here, or converted from another
    /// encoding. (A text whose byte order mark says UTF-8 is taken unchecked.)
    bool well_formed = false;
    std::string error;  ///< why it could not be decoded; the text is then empty

    explicit operator bool() const { return error.empty(); }
};

/// Decodes a file's bytes: a byte order mark decides; else bytes that are valid UTF-8 are
/// UTF-8; else ICU's charset detector chooses, and GB18030 stands in when it is unsure. The
/// text ends before the first NUL or SUB character, and says so.
[[nodiscard]] decoded_text decode_text(std::string_view bytes);
/// `decode_text`, taking the bytes: UTF-8 that is kept whole becomes the text without a copy.
[[nodiscard]] decoded_text decode_owned_bytes(std::string&& bytes);
/// `decode_owned_bytes` for a file just read, using the scan made while it was read.
[[nodiscard]] decoded_text decode_owned_bytes(file_bytes&& file);

/// The text of `decode_text`, for callers that need nothing else.
[[nodiscard]] std::string decode_text_bytes(std::string_view bytes);

}  // namespace kestrune::files
