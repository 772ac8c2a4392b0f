// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// regex-findall: prints every match of a pattern in a file's bytes exactly as the search core
// finds them, as byte offsets and lengths, for checking the core against other engines.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pattern.h"
#include "text_positions.h"

namespace {

namespace search = kestrune::search;

constexpr int exit_usage = 1;
constexpr int exit_bad_pattern = 2;
constexpr int exit_bad_file = 3;

constexpr std::string_view usage_text =
    "usage: regex-findall [--ignore-case] [--single-line] [--] PATTERN FILE\n"
    "Prints 'matches N', then one line per match: 'offset length' of the whole match and of\n"
    "each group ('-' for a group that took no part), in bytes of the UTF-8 file.\n";

struct options {
    bool ignore_case = false;
    bool single_line = false;
    std::string_view pattern;
    const char* file = nullptr;
};

std::optional<options> parse_arguments(int argc, char** argv) {
    options parsed;
    int positional = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_ended && arg.starts_with("--")) {
            if (arg == "--ignore-case") {
                parsed.ignore_case = true;
            } else if (arg == "--single-line") {
                parsed.single_line = true;
            } else if (arg == "--") {
                options_ended = true;
            } else {
                return std::nullopt;
            }
        } else if (positional == 0) {
            parsed.pattern = arg;
            ++positional;
        } else if (positional == 1) {
            parsed.file = argv[i];
            ++positional;
        } else {
            return std::nullopt;
        }
    }
    if (positional != 2) return std::nullopt;
    return parsed;
}

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

/// The whole file as bytes, or the reason it could not be read in `error`.
std::optional<std::string> read_file(const char* path, std::string& error) {
    errno = 0;
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(path, "rb"));
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    if (std::ferror(file.get())) {
        error = errno ? std::strerror(errno) : "read error";
        return std::nullopt;
    }
    return bytes;
}

void append_number(std::string& line, std::int64_t value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, end);
}

void print_matches(const search::result_set& results) {
    std::string line = "matches ";
    append_number(line, static_cast<std::int64_t>(results.size()));
    line += '\n';
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto records = results.match(i);
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (r > 0) line += ' ';
            if (r > 0 && !records[r].matched()) {
                line += '-';
                continue;
            }
            append_number(line, records[r].offset);
            line += ' ';
            append_number(line, records[r].length);
        }
        line += '\n';
        if (line.size() > (1 << 16)) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            line.clear();
        }
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const auto opts = parse_arguments(argc, argv);
    if (!opts) {
        std::fputs(usage_text.data(), stderr);
        return exit_usage;
    }

    if (!search::is_valid_utf8(opts->pattern)) {
        std::fputs("regex-findall: the pattern is not valid UTF-8\n", stderr);
        return exit_bad_pattern;
    }
    search::pattern pat;
    pat.set_multi_line(!opts->single_line);
    if (const auto compiled = pat.compile(opts->pattern, !opts->ignore_case); !compiled) {
        std::fprintf(stderr, "regex-findall: the pattern does not compile: %s\n",
                     compiled.message.c_str());
        return exit_bad_pattern;
    }

    std::string error;
    const auto text = read_file(opts->file, error);
    if (!text) {
        std::fprintf(stderr, "regex-findall: cannot read %s: %s\n", opts->file, error.c_str());
        return exit_bad_file;
    }
    if (!search::is_valid_utf8(*text)) {
        std::fprintf(stderr, "regex-findall: %s is not valid UTF-8 text\n", opts->file);
        return exit_bad_file;
    }
    if (const auto searched = search::until_nul(*text); searched.size() < text->size()) {
        std::fprintf(stderr,
                     "regex-findall: note: %s holds a NUL byte at offset %zu; the search stops "
                     "there\n",
                     opts->file, searched.size());
    }

    const search::result_set results = pat.search_all(*text);
    print_matches(results);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "regex-findall: cannot write the matches: %s\n", std::strerror(errno));
        return exit_usage;
    }
    if (results.cut_short()) std::fprintf(stderr, "stopped: %s\n", results.stop_reason().c_str());
    return 0;
}
