// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_reading.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace kestrune::ui {
namespace {

// Closes the stream when the handle leaves scope, on every return path, including after bad_alloc.
struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// "rb" opens the file read-only and binary, so bytes come through unchanged. On Windows the wide
// path keeps names outside the ANSI code page.
file_handle open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
    return file_handle(_wfopen(path.c_str(), L"rb"));
#else
    return file_handle(std::fopen(path.c_str(), "rb"));
#endif
}

// An atomic function pointer, so a test may set it from a thread other than the one reading.
// nullptr means none.
std::atomic<opened_file_observer> observer{nullptr};

int descriptor_of(std::FILE* file) {
#ifdef _WIN32
    return _fileno(file);
#else
    return fileno(file);
#endif
}

// fopen or fread may fail without setting errno. EIO is then reported instead, so a failure never
// yields an empty error code.
std::error_code last_error() {
    return {errno ? errno : EIO, std::generic_category()};
}

}  // namespace

void set_opened_file_observer(opened_file_observer new_observer) {
    observer.store(new_observer);
}

file_bytes read_file_bytes(const std::filesystem::path& path) {
    file_bytes result;
    // errno is cleared first, so last_error() sees only what this open sets.
    errno = 0;
    const file_handle file = open_for_reading(path);
    if (!file) {
        result.error = last_error();
        return result;
    }
    // The observer gets the descriptor while the file is still open.
    if (const auto observe = observer.load()) observe(descriptor_of(file.get()));
    try {
        // Read until the end rather than trusting the size: the file may change meanwhile.
        std::array<char, 1 << 16> chunk{};
        std::size_t got = 0;
        // Reads 64 KiB at a time until fread returns 0, which happens at the end of the file or on
        // an error. ferror() below tells the two apart.
        while ((got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
            result.bytes.append(chunk.data(), got);
        if (std::ferror(file.get())) {
            result.error = last_error();
            // A read error drops the bytes read so far, so bytes is empty whenever error is set.
            result.bytes.clear();
        }
    } catch (const std::bad_alloc&) {
        result.error = std::make_error_code(std::errc::not_enough_memory);
        result.bytes = {};
    }
    return result;
}

}  // namespace kestrune::ui
