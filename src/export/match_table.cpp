// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_table.h"

#include <algorithm>
#include <charconv>

#include <search/text_positions.h>

namespace kestrune::exporting {

namespace {

constexpr std::size_t flush_bytes = 1 << 16;
constexpr std::size_t rows_between_checks = 4096;

/// A field of CSV or TSV: quoted, its quotes doubled, when it holds the separator, a quote or a
/// line break; an empty text is quoted so that it differs from a group that took no part.
void append_field(std::string& out, std::string_view field, char separator) {
    bool quote = field.empty();
    for (std::size_t i = 0; i < field.size() && !quote; ++i) {
        const char c = field[i];
        quote = c == separator || c == '"' || c == '\n' || c == '\r';
    }
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (std::size_t start = 0;;) {
        const std::size_t q = field.find('"', start);
        out += field.substr(start, q == std::string_view::npos ? q : q - start + 1);
        if (q == std::string_view::npos) break;
        out += '"';
        start = q + 1;
    }
    out += '"';
}

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;  // start of the run of bytes that need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

class row_writer {
public:
    row_writer(table_format format, std::string_view text, const search::result_set& results)
        : m_format(format), m_text(text), m_results(results), m_walker(text) {}

    void header(std::string& out) const {
        if (m_format != table_format::csv) return;
        out += "number,line,column,byte_offset,byte_length,text";
        for (std::size_t g = 1; g < m_results.records_per_match(); ++g) {
            std::string name = "group" + std::to_string(g);
            if (const std::string_view given = m_results.group_name(g); !given.empty()) {
                name += '(';
                name += given;
                name += ')';
            }
            out += ',';
            append_field(out, name, ',');
        }
        out += "\r\n";
    }

    void row(std::string& out, std::size_t i) {
        const auto records = m_results.match(i);
        const search::match_record& whole = records[0];
        const search::line_column at = m_walker.advance_to(static_cast<std::size_t>(whole.offset));
        const std::size_t numbers[] = {i + 1, at.line, at.column,
                                       static_cast<std::size_t>(whole.offset),
                                       static_cast<std::size_t>(whole.length)};
        // The numbers are put together on the stack and appended at once: per-piece appends to
        // the output cost more than the formatting.
        char head[160];
        char* at_end = head;
        const auto put = [&at_end](std::string_view piece) {
            at_end = std::copy(piece.begin(), piece.end(), at_end);
        };
        if (m_format == table_format::jsonl) {
            static constexpr std::string_view keys[] = {"{\"number\":", ",\"line\":",
                                                        ",\"column\":", ",\"byte_offset\":",
                                                        ",\"byte_length\":"};
            for (std::size_t k = 0; k < 5; ++k) {
                put(keys[k]);
                at_end = std::to_chars(at_end, head + sizeof head, numbers[k]).ptr;
            }
            put(",\"text\":");
            out.append(head, at_end);
            append_json_string(out, text_of(whole));
            out += ",\"groups\":[";
            for (std::size_t g = 1; g < records.size(); ++g) {
                if (g > 1) out += ',';
                if (records[g].matched()) append_json_string(out, text_of(records[g]));
                else out += "null";
            }
            out += "]}\n";
            return;
        }
        const char separator = m_format == table_format::csv ? ',' : '\t';
        for (const std::size_t n : numbers) {
            at_end = std::to_chars(at_end, head + sizeof head, n).ptr;
            *at_end++ = separator;
        }
        out.append(head, at_end);
        append_field(out, text_of(whole), separator);
        for (std::size_t g = 1; g < records.size(); ++g) {
            out += separator;
            if (records[g].matched()) append_field(out, text_of(records[g]), separator);
        }
        out += m_format == table_format::csv ? "\r\n" : "\n";
    }

private:
    [[nodiscard]] std::string_view text_of(const search::match_record& r) const {
        const auto start = std::min(static_cast<std::size_t>(r.offset), m_text.size());
        return m_text.substr(start, static_cast<std::size_t>(r.length));
    }

    table_format m_format;
    std::string_view m_text;
    const search::result_set& m_results;
    search::line_walker m_walker;
};

}  // namespace

std::optional<table_format> format_named(std::string_view name) {
    if (name == "tsv") return table_format::tsv;
    if (name == "csv") return table_format::csv;
    if (name == "jsonl") return table_format::jsonl;
    return std::nullopt;
}

write_end write_table(table_format format, std::string_view text, const search::result_set& results,
                      const byte_sink& sink, std::stop_token stop,
                      std::atomic<std::size_t>* rows_done) {
    row_writer rows(format, text, results);
    std::string buffer;
    buffer.reserve(2 * flush_bytes);
    rows.header(buffer);
    const std::size_t count = results.size();
    for (std::size_t i = 0; i < count; ++i) {
        rows.row(buffer, i);
        if (buffer.size() >= flush_bytes) {
            if (!sink(buffer)) return write_end::failed;
            buffer.clear();
        }
        if ((i + 1) % rows_between_checks == 0) {
            if (rows_done) rows_done->store(i + 1, std::memory_order_relaxed);
            if (stop.stop_requested()) return write_end::stopped;
        }
    }
    if (!buffer.empty() && !sink(buffer)) return write_end::failed;
    if (rows_done) rows_done->store(count, std::memory_order_relaxed);
    return write_end::done;
}

std::string table_text(table_format format, std::string_view text,
                       const search::result_set& results) {
    std::string table;
    write_table(format, text, results, [&table](std::string_view bytes) {
        table += bytes;
        return true;
    });
    return table;
}

}  // namespace kestrune::exporting
