// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_decoding.h"

#include <text/text_positions.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <memory>

#include "text_scan.h"

namespace kestrune::files {
namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
/// How much of the text the detector and the binary check look at.
constexpr std::size_t first_block = 64 * 1024;
constexpr std::size_t binary_check_block = 8 * 1024;
/// Below this confidence (0–100) the detector's answer is not taken.
constexpr int least_confidence = 20;
/// UTF-16 without a byte order mark is taken only when the detector is this sure of it.
constexpr int least_utf16_confidence = 50;

struct converter_closer {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using converter = std::unique_ptr<UConverter, converter_closer>;

struct detector_closer {
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

/// `bytes` in the ICU converter `charset`, as UTF-8; bytes that do not decode become U+FFFD.
/// Sets `error` when ICU fails.
std::string to_utf8(std::string_view bytes, const char* charset, std::string& error) {
    UErrorCode status = U_ZERO_ERROR;
    const converter source(ucnv_open(charset, &status));
    const converter target(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status)) {
        error = std::string("no converter for ") + charset + ": " + u_errorName(status);
        return {};
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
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
    if (U_FAILURE(status)) {
        error = std::string("cannot decode the text as ") + charset + ": " + u_errorName(status);
        return {};
    }
    return out;
}

/// The unit size and byte order of an encoding the cut has to look for in code units.
struct unit_layout {
    std::size_t size = 1;
    bool big_endian = false;
};

unit_layout layout_of(std::string_view encoding) {
    if (encoding == "UTF-16LE") return {2, false};
    if (encoding == "UTF-16BE") return {2, true};
    return {};
}

/// The offset of the first NUL or SUB code unit in `bytes`, or npos.
std::size_t find_stop_unit(std::string_view bytes, unit_layout layout) {
    if (layout.size == 1) return detail::find_stop_byte(bytes);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto high = static_cast<unsigned char>(bytes[layout.big_endian ? i : i + 1]);
        const auto low = static_cast<unsigned char>(bytes[layout.big_endian ? i + 1 : i]);
        if (high == 0 && (low == 0 || low == 0x1A)) return i;
    }
    return std::string_view::npos;
}

/// The detector's best answer for `bytes` that is not UTF-8 (they are known not to be), or
/// the empty text when it is unsure.
std::string detect(std::string_view bytes, bool allow_utf16, int* confidence = nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, detector_closer> detector(ucsdet_open(&status));
    const std::string_view sample = bytes.substr(0, first_block);
    ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status)) return {};
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = ucsdet_getName(matches[i], &status);
        const int sure = ucsdet_getConfidence(matches[i], &status);
        if (U_FAILURE(status)) return {};
        const bool utf16 = name.starts_with("UTF-16");
        if (utf16 && !allow_utf16) continue;
        if (name == "UTF-8" || name.starts_with("UTF-32")) continue;
        if (sure < (utf16 ? least_utf16_confidence : least_confidence)) continue;
        if (confidence) *confidence = sure;
        return name;
    }
    return {};
}

/// True when the first block holds many NUL or control bytes, as programs and images do.
bool looks_binary(std::string_view bytes) {
    const std::string_view block = bytes.substr(0, binary_check_block);
    std::size_t odd = 0;
    for (const char c : block) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
            byte != '\v' && byte != 0x1B)
            ++odd;
    }
    return odd >= 4 && odd * 10 > block.size();
}

text_cut cut_at(std::string_view bytes, std::size_t offset, std::string_view kept_text,
                unit_layout layout) {
    text_cut cut;
    cut.byte_offset = offset;
    cut.line += detail::count_line_breaks(kept_text);
    cut.bytes_left_out = bytes.size() - offset;
    const std::size_t low = layout.size == 2 && layout.big_endian ? offset + 1 : offset;
    cut.character = bytes[low];
    return cut;
}

/// `decode_text`; `owned`, when given, holds `bytes` and may be taken as the text; `scanned`,
/// when given, is `detail::scan_text(bytes)`.
decoded_text decode(std::string_view bytes, std::string* owned,
                    const detail::stop_and_validity* scanned = nullptr) {
    decoded_text result;
    std::size_t skip = 0;
    if (bytes.starts_with(utf8_bom)) {
        result.encoding = "UTF-8";
        skip = utf8_bom.size();
    } else if (bytes.starts_with("\xFF\xFE")) {
        result.encoding = "UTF-16LE";
        skip = 2;
    } else if (bytes.starts_with("\xFE\xFF")) {
        result.encoding = "UTF-16BE";
        skip = 2;
    }
    result.by_bom = skip > 0;
    // UTF-16 without a mark is full of NUL bytes: ask the detector before cutting at one. It
    // is sure of UTF-16 only from units with a NUL byte (the ASCII ones) in its first block.
    if (!result.by_bom && bytes.substr(0, first_block).find('\0') != std::string_view::npos) {
        if (std::string name = detect(bytes, true); name.starts_with("UTF-16")) {
            result.encoding = std::move(name);
            result.detected = true;
        }
    }
    const std::string_view body = bytes.substr(skip);
    const unit_layout layout = layout_of(result.encoding);
    if (layout.size == 1) result.looks_binary = looks_binary(body);

    // Bytes of no known encoding yet are searched for the stop and checked for UTF-8 together.
    std::optional<bool> valid_utf8;
    std::size_t stop = std::string_view::npos;
    if (result.encoding.empty() && layout.size == 1) {
        // Without a byte order mark the body is all the bytes.
        const detail::stop_and_validity scan =
            scanned && skip == 0 ? *scanned : detail::scan_text(body);
        stop = scan.stop;
        valid_utf8 = scan.valid_utf8;
    } else {
        stop = find_stop_unit(body, layout);
    }
    const std::string_view kept = stop == std::string_view::npos ? body : body.substr(0, stop);

    if (result.encoding.empty()) {
        if (valid_utf8.value_or(false)) {
            result.encoding = "UTF-8";
            result.well_formed = true;
        } else {
            result.encoding = detect(kept, false);
            result.detected = !result.encoding.empty();
            if (result.encoding.empty()) result.encoding = "GB18030";  // the detector was unsure
        }
    }
    if (result.encoding == "UTF-8" && owned && stop == std::string_view::npos) {
        // The text is the bytes after the mark: moved, not copied (a copy of a large file
        // costs as much again in fresh pages). A cut text is copied, so it holds no more.
        owned->erase(0, skip);
        result.text = std::move(*owned);
        return result;
    }
    if (result.encoding == "UTF-8") {
        result.text = std::string(kept);
    } else {
        result.text = to_utf8(kept, result.encoding.c_str(), result.error);
        if (!result.error.empty()) return result;
        result.well_formed = true;
    }
    if (stop != std::string_view::npos)
        result.cut = cut_at(bytes, skip + stop, result.text, layout);
    return result;
}

}  // namespace

decoded_text decode_text(std::string_view bytes) {
    return decode(bytes, nullptr);
}

decoded_text decode_owned_bytes(std::string&& bytes) {
    return decode(bytes, &bytes);
}

decoded_text decode_owned_bytes(file_bytes&& file) {
    return decode(file.bytes, &file.bytes, &file.scanned);
}

std::string decode_text_bytes(std::string_view bytes) {
    return decode_text(bytes).text;
}

}  // namespace kestrune::files
