// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stop_token>
#include <string>
#include <system_error>

#include "text_scan.h"

namespace kestrune::files {

/// The bytes of a file, or why they could not be read.
struct file_bytes {
    std::string bytes;
    std::error_code error;  ///< set when the file could not be opened or read
    /// The first NUL or SUB byte and whether the bytes before it are UTF-8, found as the file
    /// was read, each step while it was still in the cache.
    detail::stop_and_validity scanned;

    explicit operator bool() const { return !error; }
};

/// How far a read has got, written by the reading thread and read by any other.
struct read_progress {
    std::atomic<std::size_t> bytes_read{0};
    std::atomic<std::size_t> file_size{0};  ///< 0 until known
};

/// The largest file that is read: match offsets are 32-bit.
inline constexpr std::size_t largest_file = std::numeric_limits<std::int32_t>::max();

/// Reads the whole file at `path`, opened for reading only. A file larger than `largest_file`
/// is refused (file_too_large); a stop request ends the read (operation_canceled).
[[nodiscard]] file_bytes read_file_bytes(const std::filesystem::path& path,
                                         std::stop_token stop = {},
                                         read_progress* progress = nullptr);

/// Called with the descriptor of each file `read_file_bytes` opens, while it is open; nullptr
/// (the default) for none. Tests read back from the system how the file was opened: a file
/// opened for writing as well reads fine for root, whatever its permissions.
using opened_file_observer = void (*)(int descriptor);
void set_opened_file_observer(opened_file_observer observer);

}  // namespace kestrune::files
