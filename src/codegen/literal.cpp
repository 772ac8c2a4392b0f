// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "codegen.h"

namespace kestrune::codegen {

namespace {

// A byte a raw string keeps as written: the compiler reads carriage returns and other control
// characters of the source file in its own way, so those go into escaped pieces.
bool raw_safe(unsigned char c) {
    return c >= 0x20 ? c != 0x7F : c == '\n' || c == '\t';
}

// The shortest delimiter "re", "re1", "re2"… whose closing `)delimiter"` is not in `text`.
std::string delimiter_for(std::string_view text) {
    std::string delimiter = "re";
    for (int n = 1; text.find(")" + delimiter + "\"") != std::string_view::npos; ++n)
        delimiter = "re" + std::to_string(n);
    return delimiter;
}

}  // namespace

std::string string_literal(std::string_view text) {
    if (text.empty()) return "\"\"";
    const std::string delimiter = delimiter_for(text);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!out.empty()) out += ' ';
        const std::size_t from = i;
        if (raw_safe(static_cast<unsigned char>(text[i]))) {
            while (i < text.size() && raw_safe(static_cast<unsigned char>(text[i]))) ++i;
            out += "R\"" + delimiter + "(";
            out.append(text.substr(from, i - from));
            out += ")" + delimiter + "\"";
        } else {
            out += '"';
            for (; i < text.size() && !raw_safe(static_cast<unsigned char>(text[i])); ++i) {
                constexpr char hex[] = "0123456789abcdef";
                const auto c = static_cast<unsigned char>(text[i]);
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
            out += '"';
        }
    }
    return out;
}

}  // namespace kestrune::codegen
