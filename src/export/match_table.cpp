// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_table.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include <search/text_positions.h>

namespace kestrune::exporting {

namespace {

constexpr std::size_t flush_bytes = 1 << 16;
constexpr std::size_t rows_between_checks = 4096;
/// Room for a row's numbers, separators and JSON keys.
constexpr std::size_t row_frame_bytes = 256;

/// The output buffer: rows are written straight into its bytes through a pointer, which is
/// several times faster than appending piece by piece; full buffers go to the sink.
class output {
public:
    explicit output(const byte_sink& sink) : m_sink(sink), m_bytes(2 * flush_bytes) {}

    /// A place to write at most `bytes` bytes; nullptr once the sink has failed.
    char* room(std::size_t bytes) {
        if (m_used + bytes > m_bytes.size()) {
            if (!flush()) return nullptr;
            if (bytes > m_bytes.size()) m_bytes.resize(bytes);  // one very long match
        }
        return m_bytes.data() + m_used;
    }
    void wrote_to(const char* end) { m_used = static_cast<std::size_t>(end - m_bytes.data()); }
    [[nodiscard]] bool full() const { return m_used >= flush_bytes; }
    bool flush() {
        if (m_used > 0 && !m_sink(std::string_view(m_bytes.data(), m_used))) return false;
        m_used = 0;
        return true;
    }

private:
    const byte_sink& m_sink;
    std::vector<char> m_bytes;
    std::size_t m_used = 0;
};

char* put(char* at, std::string_view piece) {
    return std::copy(piece.begin(), piece.end(), at);
}

char* put_number(char* at, std::size_t value) {
    return std::to_chars(at, at + 24, value).ptr;
}

/// A field of CSV or TSV (at most 2n + 2 bytes): quoted, its quotes doubled, when it holds the
/// separator, a quote or a line break; an empty text is quoted so that it differs from a group
/// that took no part.
char* put_field(char* at, std::string_view field, char separator) {
    bool quote = field.empty();
    for (std::size_t i = 0; i < field.size() && !quote; ++i) {
        const char c = field[i];
        quote = c == separator || c == '"' || c == '\n' || c == '\r';
    }
    if (!quote) return put(at, field);
    *at++ = '"';
    for (const char c : field) {
        if (c == '"') *at++ = '"';
        *at++ = c;
    }
    *at++ = '"';
    return at;
}

/// A JSON string (at most 6n + 2 bytes).
char* put_json_string(char* at, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    *at++ = '"';
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c != '"' && c != '\\') {
            *at++ = byte;
            continue;
        }
        *at++ = '\\';
        switch (c) {
            case '"': *at++ = '"'; break;
            case '\\': *at++ = '\\'; break;
            case '\n': *at++ = 'n'; break;
            case '\r': *at++ = 'r'; break;
            case '\t': *at++ = 't'; break;
            case '\b': *at++ = 'b'; break;
            case '\f': *at++ = 'f'; break;
            default:
                at = put(at, "u00");
                *at++ = hex[c >> 4];
                *at++ = hex[c & 0xF];
        }
    }
    *at++ = '"';
    return at;
}

class row_writer {
public:
    row_writer(table_format format, std::string_view text, const search::result_set& results)
        : m_format(format), m_text(text), m_results(results), m_walker(text) {}

    bool header(output& out) const {
        if (m_format != table_format::csv) return true;
        std::string row = "number,line,column,byte_offset,byte_length,text";
        for (std::size_t g = 1; g < m_results.records_per_match(); ++g) {
            std::string name = "group" + std::to_string(g);
            if (const std::string_view given = m_results.group_name(g); !given.empty()) {
                name += '(';
                name += given;
                name += ')';
            }
            row += ',';
            std::string field(2 * name.size() + 2, '\0');
            field.resize(static_cast<std::size_t>(put_field(field.data(), name, ',') - field.data()));
            row += field;
        }
        row += "\r\n";
        char* at = out.room(row.size());
        if (!at) return false;
        out.wrote_to(put(at, row));
        return true;
    }

    bool row(output& out, std::size_t i) {
        const auto records = m_results.match(i);
        // The most bytes the row can take: every text escaped at its longest.
        std::size_t most = row_frame_bytes;
        for (const search::match_record& r : records)
            most += 6 * static_cast<std::size_t>(std::max(r.length, 0)) + 8;
        char* at = out.room(most);
        if (!at) return false;

        const search::match_record& whole = records[0];
        const search::line_column place = m_walker.advance_to(static_cast<std::size_t>(whole.offset));
        const std::size_t numbers[] = {i + 1, place.line, place.column,
                                       static_cast<std::size_t>(whole.offset),
                                       static_cast<std::size_t>(whole.length)};
        if (m_format == table_format::jsonl) {
            static constexpr std::string_view keys[] = {"{\"number\":", ",\"line\":",
                                                        ",\"column\":", ",\"byte_offset\":",
                                                        ",\"byte_length\":"};
            for (std::size_t k = 0; k < 5; ++k) at = put_number(put(at, keys[k]), numbers[k]);
            at = put_json_string(put(at, ",\"text\":"), text_of(whole));
            at = put(at, ",\"groups\":[");
            for (std::size_t g = 1; g < records.size(); ++g) {
                if (g > 1) *at++ = ',';
                at = records[g].matched() ? put_json_string(at, text_of(records[g]))
                                          : put(at, "null");
            }
            out.wrote_to(put(at, "]}\n"));
            return true;
        }
        const char separator = m_format == table_format::csv ? ',' : '\t';
        for (const std::size_t n : numbers) {
            at = put_number(at, n);
            *at++ = separator;
        }
        at = put_field(at, text_of(whole), separator);
        for (std::size_t g = 1; g < records.size(); ++g) {
            *at++ = separator;
            if (records[g].matched()) at = put_field(at, text_of(records[g]), separator);
        }
        out.wrote_to(put(at, m_format == table_format::csv ? "\r\n" : "\n"));
        return true;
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
    output out(sink);
    if (!rows.header(out)) return write_end::failed;
    const std::size_t count = results.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!rows.row(out, i)) return write_end::failed;
        if (out.full() && !out.flush()) return write_end::failed;
        if ((i + 1) % rows_between_checks == 0) {
            if (rows_done) rows_done->store(i + 1, std::memory_order_relaxed);
            if (stop.stop_requested()) return write_end::stopped;
        }
    }
    if (!out.flush()) return write_end::failed;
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
