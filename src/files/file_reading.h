// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace kestrune::files {

/// The bytes of a file, or why they could not be read.
struct file_bytes {
    std::string bytes;
    std::error_code error;  ///< set when the file could not be opened or read

    explicit operator bool() const { return !error; }
};

/// Reads the whole file at `path`, opened for reading only.
[[nodiscard]] file_bytes read_file_bytes(const std::filesystem::path& path);

}  // namespace kestrune::files
