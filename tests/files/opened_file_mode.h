// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <files/file_reading.h>

#include <atomic>
#include <fstream>
#include <string>

namespace kestrune::files::test {

/// The access mode the system holds for an open descriptor (O_RDONLY, O_WRONLY or O_RDWR), read
/// from /proc/self/fdinfo; -1 when it cannot be read. Unlike a permission check, root cannot get
/// past it: a file opened for writing says so here even when writing it would be allowed.
inline int access_mode(int descriptor) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(descriptor));
    std::string key;
    while (info >> key) {
        if (key == "flags:") {
            std::string octal;
            info >> octal;
            return static_cast<int>(std::stoul(octal, nullptr, 8) & O_ACCMODE);
        }
        std::getline(info, key);
    }
    return -1;
}

/// While it lives, keeps the access mode of the last file `read_file_bytes` opened.
class opened_file_mode {
public:
    opened_file_mode() {
        last.store(-1);
        set_opened_file_observer([](int descriptor) { last.store(access_mode(descriptor)); });
    }
    ~opened_file_mode() { set_opened_file_observer(nullptr); }
    opened_file_mode(const opened_file_mode&) = delete;
    opened_file_mode& operator=(const opened_file_mode&) = delete;

    /// -1 while no file has been opened.
    [[nodiscard]] int get() const { return last.load(); }

private:
    static inline std::atomic<int> last{-1};
};

}  // namespace kestrune::files::test
