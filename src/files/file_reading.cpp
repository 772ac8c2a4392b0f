// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_reading.h"

#include <text/fresh_pages.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace kestrune::files {
namespace {

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

file_handle open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
    return file_handle(_wfopen(path.c_str(), L"rb"));
#else
    return file_handle(std::fopen(path.c_str(), "rb"));
#endif
}

std::atomic<opened_file_observer> observer{nullptr};

int descriptor_of(std::FILE* file) {
#ifdef _WIN32
    return _fileno(file);
#else
    return fileno(file);
#endif
}

constexpr std::size_t huge_page = std::size_t{2} << 20;

/// The room to reserve for `bytes` bytes. From 1 MiB on, the allocation is made to fill whole
/// 2 MiB pages with the allocator's header and the string's end: a large allocation is mapped
/// on its own, and Linux lays a mapping of whole huge pages on a huge page boundary, so every
/// page of the text can be a huge page. The first touch of each 4 KiB page can cost more than
/// reading the file into it, on virtual machines above all.
std::size_t room_for(std::size_t bytes) {
#if defined(__linux__)
    constexpr std::size_t header = 64;  // the allocator's header and the string's end, with room
    if (bytes >= huge_page / 2)
        return (bytes + header + huge_page - 1) / huge_page * huge_page - header;
#endif
    return bytes;
}

/// Faults in the pages of a fresh buffer at once, in huge pages where the system gives them:
/// taken one 4 KiB page at a time, the faults cost more than reading the file. The pages the
/// buffer begins and ends in are taken whole: they hold nothing but the allocator's header
/// and free room, and advice changes no byte.
void fault_in(char* buffer, std::size_t size) {
#if defined(__linux__)
    constexpr std::uintptr_t page = 4096;
    const auto first = reinterpret_cast<std::uintptr_t>(buffer) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size + page - 1) & ~(page - 1);
    if (end <= first) return;
    void* const range = reinterpret_cast<void*>(first);
    madvise(range, end - first, MADV_HUGEPAGE);
    text::fault_in(range, end - first);
#else
    (void)buffer;
    (void)size;
#endif
}

/// Reads up to `room` bytes from `file` onto the end of `bytes`, which holds `have` bytes, and
/// gives how many it read. Where the library can, the bytes are read into the string's own room
/// without filling it with zeros first: zero-filling tens of megabytes costs as much as reading
/// them.
std::size_t read_into(std::string& bytes, std::size_t have, std::size_t room, std::FILE* file) {
    std::size_t got = 0;
#if defined(__cpp_lib_string_resize_and_overwrite)
    bytes.resize_and_overwrite(have + room, [&](char* data, std::size_t) {
        got = std::fread(data + have, 1, room, file);
        return have + got;
    });
#else
    bytes.resize(have + room);
    got = std::fread(bytes.data() + have, 1, room, file);
    bytes.resize(have + got);
#endif
    return got;
}

std::error_code last_error() {
    return {errno ? errno : EIO, std::generic_category()};
}

}  // namespace

void set_opened_file_observer(opened_file_observer new_observer) {
    observer.store(new_observer);
}

file_bytes read_file_bytes(const std::filesystem::path& path, std::stop_token stop,
                           read_progress* progress) {
    file_bytes result;
    errno = 0;
    const file_handle file = open_for_reading(path);
    if (!file) {
        result.error = last_error();
        return result;
    }
    if (const auto observe = observer.load()) observe(descriptor_of(file.get()));
    std::error_code size_error;
    const auto size = std::filesystem::is_regular_file(path, size_error)
                          ? std::filesystem::file_size(path, size_error)
                          : 0;
    if (!size_error && size > largest_file) {
        result.error = std::make_error_code(std::errc::file_too_large);
        return result;
    }
    if (progress) progress->file_size.store(size_error ? 0 : size, std::memory_order_relaxed);
    try {
        // Read straight into the text, a step at a time for the stop and the progress; one
        // byte more than the size shows the end (or that the file grew meanwhile).
        constexpr std::size_t step = std::size_t{1} << 20;
        const std::size_t expected = size_error ? 0 : static_cast<std::size_t>(size) + 1;
        if (!size_error) {
            result.bytes.reserve(room_for(expected));
            fault_in(result.bytes.data(), result.bytes.capacity() + 1);
        }
        std::size_t have = 0;
        detail::text_scanner scanner;
        for (;;) {
            const std::size_t room = have < expected ? std::min(expected - have, step) : step;
            const std::size_t got = read_into(result.bytes, have, room, file.get());
            if (got == 0) break;
            have += got;
            if (stop.stop_requested() || have > largest_file) {
                result.error =
                    std::make_error_code(stop.stop_requested() ? std::errc::operation_canceled
                                                               : std::errc::file_too_large);
                result.bytes = {};
                return result;
            }
            scanner.add(result.bytes, false);
            if (progress) progress->bytes_read.store(have, std::memory_order_relaxed);
        }
        scanner.add(result.bytes, true);
        result.scanned = scanner.result();
        if (std::ferror(file.get())) {
            result.error = last_error();
            result.bytes = {};
        }
    } catch (const std::bad_alloc&) {
        result.error = std::make_error_code(std::errc::not_enough_memory);
        result.bytes = {};
    }
    return result;
}

}  // namespace kestrune::files
