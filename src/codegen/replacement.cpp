// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "replacement.h"

namespace kestrune::codegen {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::vector<replacement_piece>> read_replacement(std::string_view format,
                                                               const syntax::tree& t) {
    std::vector<replacement_piece> pieces;
    const auto text = [&](std::string_view s) {
        if (pieces.empty() || pieces.back().group >= 0) pieces.push_back({});
        pieces.back().text += s;
    };
    const auto group = [&](long number) {
        if (number < 0 || static_cast<std::size_t>(number) > t.group_count) return false;
        pieces.push_back({{}, static_cast<int>(number)});
        return true;
    };
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '$' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '$') {
                text("$");
                i += 2;
            } else if (next == '&') {
                group(0);
                i += 2;
            } else if (is_digit(next)) {
                // Boost reads as many digits as name a group... one digit at least.
                long number = 0;
                std::size_t j = i + 1;
                while (j < format.size() && is_digit(format[j]) &&
                       static_cast<std::size_t>(number * 10 + (format[j] - '0')) <= t.group_count)
                    number = number * 10 + (format[j++] - '0');
                if (j == i + 1) return std::nullopt;
                group(number);
                i = j;
            } else if (next == '{' ||
                       (next == '+' && i + 2 < format.size() && format[i + 2] == '{')) {
                const std::size_t open = format.find('{', i);
                const std::size_t close = format.find('}', open);
                if (close == std::string_view::npos) return std::nullopt;
                const std::string_view inside = format.substr(open + 1, close - open - 1);
                long number = 0;
                bool digits = !inside.empty();
                for (const char d : inside) {
                    if (!is_digit(d) || number > 10000) digits = false;
                    if (digits) number = number * 10 + (d - '0');
                }
                if (next == '{' && !digits) return std::nullopt;
                if (next == '+') number = t.number_of(inside);
                if ((next == '+' && number <= 0) || !group(number)) return std::nullopt;
                i = close + 1;
            } else {
                return std::nullopt;
            }
        } else if (c == '\\' && i + 1 < format.size()) {
            const char next = format[i + 1];
            constexpr std::string_view letters = "afnrtv";
            constexpr std::string_view values = "\a\f\n\r\t\v";
            if (const auto at = letters.find(next); at != std::string_view::npos)
                text(values.substr(at, 1));
            else if (next == 'e')
                text("\x1b");
            else if (!is_digit(next) && !(next >= 'a' && next <= 'z') &&
                     !(next >= 'A' && next <= 'Z'))
                text(format.substr(i + 1, 1));
            else
                return std::nullopt;
            i += 2;
        } else {
            text(format.substr(i, 1));
            ++i;
        }
    }
    return pieces;
}

}  // namespace kestrune::codegen
