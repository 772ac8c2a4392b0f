// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <system_error>

#include "file_reading.h"
#include "text_decoding.h"

namespace kestrune::files {

/// A text file read and decoded, with its line breaks as a text box keeps them.
struct loaded_text {
    std::error_code error;  ///< the file could not be read (or the load was stopped)
    decoded_text decoded;   ///< its text; decoded.error says when decoding failed
};

/// Reads and decodes the file at `path`, then turns CR LF, lone CR and the other paragraph
/// breaks of a Qt text box into LF, so the text is exactly what the text box will hold.
/// Meant for a worker thread: a stop request ends it early with operation_canceled.
[[nodiscard]] loaded_text load_text_file(const std::filesystem::path& path,
                                         std::stop_token stop = {},
                                         read_progress* progress = nullptr);

/// Turns CR LF, lone CR, U+2029 and U+FDD0/U+FDD1 into LF in place: what a Qt text box makes
/// of them, each starting a new paragraph that reads back as one LF.
void to_text_box_line_breaks(std::string& text);

}  // namespace kestrune::files
