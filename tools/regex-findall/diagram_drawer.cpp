// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagram_drawer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(KESTRUNE_FINDALL_DIAGRAM) && defined(__linux__)
#include <unistd.h>
#endif

namespace kestrune::tools {

namespace {

// The exit status returned whenever the drawer could not be started. It has the same value as
// main.cpp's and regex-findall-diagram's exit_bad_file, so a caller sees 3 for any failure to
// write the diagram.
constexpr int exit_bad_file = 3;

// Why the drawer could not be run; it has its say itself when it runs.
std::string run_drawer([[maybe_unused]] const char* out, [[maybe_unused]] std::string_view pattern,
                       [[maybe_unused]] bool ignore_case, [[maybe_unused]] bool single_line) {
#if defined(KESTRUNE_FINDALL_DIAGRAM) && defined(__linux__)
    // The running program's path is read from /proc/self/exe, and the drawer is looked for in that
    // path's folder, never on the PATH.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "cannot find this program's own folder: " + error.message();
    const std::string drawer = (self.parent_path() / "regex-findall-diagram").string();
    // The pattern is copied so that execv gets a NUL-terminated string; a string_view need not end
    // in one.
    const std::string pattern_argument(pattern);
    std::vector<char*> args{const_cast<char*>(drawer.c_str())};
    if (ignore_case) args.push_back(const_cast<char*>("--ignore-case"));
    if (single_line) args.push_back(const_cast<char*>("--single-line"));
    // "--" ends the drawer's options, so an OUT or PATTERN that starts with "--" is still read as
    // a positional argument. Example: pattern "--x" with --ignore-case gives "drawer --ignore-case
    // -- OUT --x".
    args.push_back(const_cast<char*>("--"));
    args.push_back(const_cast<char*>(out));
    args.push_back(const_cast<char*>(pattern_argument.c_str()));
    args.push_back(nullptr);
    // Flushes every output stream, because execv replaces the process image and any unwritten
    // buffered output would be lost.
    std::fflush(nullptr);
    ::execv(drawer.c_str(), args.data());
    // execv returns only when it fails, and errno then says why.
    return "cannot run " + drawer + ": " + std::strerror(errno);
#elif defined(KESTRUNE_FINDALL_DIAGRAM)
    return "the diagram's drawer is run from this program's folder only on Linux";
#else
    return "this regex-findall was built without the diagram (it needs Qt)";
#endif
}

}  // namespace

int run_diagram_drawer(const char* out, std::string_view pattern, bool ignore_case,
                       bool single_line) {
    // On success run_drawer never returns, because the process has become the drawer. Reaching
    // this line therefore always means failure.
    const std::string why = run_drawer(out, pattern, ignore_case, single_line);
    std::fprintf(stderr, "regex-findall: cannot write the diagram to %s: %s\n", out, why.c_str());
    return exit_bad_file;
}

}  // namespace kestrune::tools
