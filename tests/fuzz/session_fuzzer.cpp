// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: read any bytes as a session file. A damaged file must be turned away
// cleanly; one that reads must write back to the same session.

#include <session/session_file.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "session_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace session = kestrune::session;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<session::session_data> read = session::read_session(bytes);
    if (!read) return 0;
    require(read->history.size() <= session::max_history, "too long a history");
    require(read->text.empty() || (read->text_file.empty() && !read->text_left_out),
            "a text and a stand-in for it");
    const std::string written = session::write_session(*read);
    require(written == bytes, "a file that reads does not write back the same");
    require(session::read_session(written) == read, "a written session does not read back");
    return 0;
}
