// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_decoding.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>

#include <search/text_positions.h>

namespace kestrune::files {
namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

bool starts_with_utf16_bom(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

/// `text` up to its first NUL or SUB byte.
std::string_view until_stop_byte(std::string_view text) {
    const auto stop = text.find_first_of(std::string_view("\0\x1A", 2));
    return stop == std::string_view::npos ? text : text.substr(0, stop);
}

struct converter_closer {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using converter = std::unique_ptr<UConverter, converter_closer>;

/// `bytes` in the ICU converter `charset`, as UTF-8. Bytes that do not decode become U+FFFD.
std::string to_utf8(std::string_view bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    const converter source(ucnv_open(charset, &status));
    const converter target(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status)) return {};

    std::string out;
    std::array<char, 1 << 16> chunk{};
    std::array<UChar, 1 << 12> pivot{};
    UChar* pivot_source = pivot.data();
    UChar* pivot_target = pivot.data();
    const char* in = bytes.data();
    bool first = true;
    do {
        status = U_ZERO_ERROR;
        char* written = chunk.data();
        ucnv_convertEx(target.get(), source.get(), &written, chunk.data() + chunk.size(), &in,
                       bytes.data() + bytes.size(), pivot.data(), &pivot_source, &pivot_target,
                       pivot.data() + pivot.size(), first, true, &status);
        first = false;
        out.append(chunk.data(), static_cast<std::size_t>(written - chunk.data()));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    return U_FAILURE(status) ? std::string() : out;
}

}  // namespace

std::string decode_text_bytes(std::string_view bytes) {
    if (starts_with_utf16_bom(bytes)) {
        // The "UTF-16" converter reads the byte order from the mark and drops it.
        return std::string(until_stop_byte(to_utf8(bytes, "UTF-16")));
    }
    // GB18030 and UTF-8 never use NUL or SUB inside a character, so the bytes can be cut first.
    bytes = until_stop_byte(bytes);
    if (search::is_valid_utf8(bytes)) {
        if (bytes.starts_with(utf8_bom)) bytes.remove_prefix(utf8_bom.size());
        return std::string(bytes);
    }
    return std::string(until_stop_byte(to_utf8(bytes, "GB18030")));
}

}  // namespace kestrune::files
