// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace kestrune::ui {

/// The bytes of a file, or why they could not be read.
struct file_bytes {
    std::string bytes;
    std::error_code error;  ///< set when the file could not be opened or read

    explicit operator bool() const { return !error; }
};

/// Reads the whole file at `path`, opened for reading only.
[[nodiscard]] file_bytes read_file_bytes(const std::filesystem::path& path);

/// Called with the descriptor of each file `read_file_bytes` opens, while it is open; nullptr
/// (the default) for none. Tests read back from the system how the file was opened: a file
/// opened for writing as well reads fine for root, whatever its permissions.
using opened_file_observer = void (*)(int descriptor);
void set_opened_file_observer(opened_file_observer observer);

}  // namespace kestrune::ui
