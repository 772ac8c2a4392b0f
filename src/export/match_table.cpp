// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_table.h"

#include <text/text_positions.h>

#include <algorithm>
#include <vector>

#include "decimal_field.h"
#include "field_writers.h"
#include "piece_pipeline.h"

namespace kestrune::exporting {

namespace {

using detail::decimal_field;
using detail::put;
using detail::put_field;
using detail::put_json_string;
using detail::put_small_number;

constexpr std::size_t flush_bytes = 1 << 16;
constexpr std::size_t buffer_bytes = 2 * flush_bytes;
/// Buffers handed to the writer thread are larger: each hand-off wakes a thread, so fewer of
/// them cost less; the writer still gives the sink pieces of `flush_bytes` at most.
constexpr std::size_t pipeline_flush_bytes = 1 << 20;
constexpr std::size_t pipeline_buffer_bytes = pipeline_flush_bytes + flush_bytes;
/// Buffers going round when the sink writes on a thread of its own: one filling, one being
/// written, the rest queued to smooth out uneven writes.
constexpr std::size_t pipeline_buffers = 4;
constexpr std::size_t rows_between_checks = 4096;
/// Room for a row's numbers (and the spare bytes their copies overwrite), separators and JSON
/// keys.
constexpr std::size_t row_frame_bytes = 256;

/// The output buffer: rows are written straight into its bytes through a pointer, which is
/// several times faster than appending piece by piece; full buffers go to the sink, or to the
/// pipeline that writes them on another thread and hands back an empty buffer.
class output {
public:
    explicit output(const byte_sink& sink)
        : m_sink(&sink), m_bytes(buffer_bytes), m_flush_at(flush_bytes) {}
    explicit output(detail::piece_pipeline& pipeline)
        : m_pipeline(&pipeline), m_bytes(pipeline_buffer_bytes), m_flush_at(pipeline_flush_bytes) {}

    /// A place to write at most `bytes` bytes; nullptr once the sink has failed.
    char* room(std::size_t bytes) {
        if (m_used + bytes > m_bytes.size()) {
            if (!flush()) return nullptr;
            if (bytes > m_bytes.size()) m_bytes.resize(bytes);  // one very long match
        }
        return m_bytes.data() + m_used;
    }
    void wrote_to(const char* end) { m_used = static_cast<std::size_t>(end - m_bytes.data()); }
    [[nodiscard]] bool full() const { return m_used >= m_flush_at; }
    bool flush() {
        if (m_used == 0) return true;
        if (m_pipeline ? !m_pipeline->send(m_bytes, m_used)
                       : !(*m_sink)(std::string_view(m_bytes.data(), m_used)))
            return false;
        m_used = 0;
        return true;
    }

private:
    const byte_sink* m_sink = nullptr;
    detail::piece_pipeline* m_pipeline = nullptr;
    std::vector<char> m_bytes;
    std::size_t m_flush_at;
    std::size_t m_used = 0;
};

/// The CSV header row: the column names, a group's name in brackets after its number.
std::string csv_header(const search::result_set& results) {
    std::string row = "number,line,column,byte_offset,byte_length,text";
    for (std::size_t g = 1; g < results.records_per_match(); ++g) {
        std::string name = "group" + std::to_string(g);
        if (const std::string_view given = results.group_name(g); !given.empty()) {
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
    return row;
}

/// Writes the rows of one format: everything that depends on the format is settled when the
/// code is compiled, and each row's numbers are kept as digits from the row before.
template <table_format format>
class row_writer {
public:
    row_writer(std::string_view text, const search::result_set& results)
        : m_text(text), m_end(text.data() + text.size()), m_results(results), m_walker(text) {}

    bool row(output& out, std::size_t i) {
        const auto records = m_results.match(i);
        // The most bytes the row can take: every text escaped at its longest.
        std::size_t most = row_frame_bytes;
        for (const search::match_record& r : records)
            most += 6 * static_cast<std::size_t>(std::max(r.length, 0)) + 8;
        char* at = out.room(most);
        if (!at) return false;

        const search::match_record& whole = records[0];
        const text::line_column place = m_walker.advance_to(static_cast<std::size_t>(whole.offset));
        m_numbers[0].advance_to(i + 1);
        m_numbers[1].advance_to(place.line);
        m_numbers[2].advance_to(place.column);
        m_numbers[3].advance_to(static_cast<std::size_t>(whole.offset));
        if constexpr (format == table_format::jsonl) {
            static constexpr std::string_view keys[] = {
                "{\"number\":", ",\"line\":", ",\"column\":", ",\"byte_offset\":",
                ",\"byte_length\":"};
            for (std::size_t k = 0; k < 4; ++k) at = m_numbers[k].put(put(at, keys[k]));
            at = put_small_number(put(at, keys[4]), static_cast<std::size_t>(whole.length));
            at = put_json_string(put(at, ",\"text\":"), text_of(whole), m_end);
            at = put(at, ",\"groups\":[");
            for (std::size_t g = 1; g < records.size(); ++g) {
                if (g > 1) *at++ = ',';
                at = records[g].matched() ? put_json_string(at, text_of(records[g]), m_end)
                                          : put(at, "null");
            }
            out.wrote_to(put(at, "]}\n"));
        } else {
            constexpr char separator = format == table_format::csv ? ',' : '\t';
            for (const decimal_field& number : m_numbers) {
                at = number.put(at);
                *at++ = separator;
            }
            at = put_small_number(at, static_cast<std::size_t>(whole.length));
            *at++ = separator;
            at = put_field(at, text_of(whole), separator, m_end);
            for (std::size_t g = 1; g < records.size(); ++g) {
                *at++ = separator;
                if (records[g].matched()) at = put_field(at, text_of(records[g]), separator, m_end);
            }
            out.wrote_to(put(at, format == table_format::csv ? "\r\n" : "\n"));
        }
        return true;
    }

private:
    [[nodiscard]] std::string_view text_of(const search::match_record& r) const {
        const auto start = std::min(static_cast<std::size_t>(r.offset), m_text.size());
        return m_text.substr(start, static_cast<std::size_t>(r.length));
    }

    std::string_view m_text;
    const char* m_end;  ///< fields are read up to here
    const search::result_set& m_results;
    text::line_walker m_walker;
    decimal_field m_numbers[4];  ///< number, line, column, byte offset
};

template <table_format format>
write_end write_rows(std::string_view text, const search::result_set& results, output& out,
                     const std::stop_token& stop, std::atomic<std::size_t>* rows_done) {
    row_writer<format> rows(text, results);
    const std::size_t count = results.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!rows.row(out, i)) return write_end::failed;
        if (out.full() && !out.flush()) return write_end::failed;
        if ((i + 1) % rows_between_checks == 0) {
            if (rows_done) rows_done->store(i + 1, std::memory_order_relaxed);
            if (stop.stop_requested()) return write_end::stopped;
        }
    }
    return write_end::done;
}

/// Writes the whole table to `out`; its last bytes stay in the buffer.
write_end write_all(table_format format, std::string_view text, const search::result_set& results,
                    output& out, const std::stop_token& stop, std::atomic<std::size_t>* rows_done) {
    if (format == table_format::csv) {
        const std::string header = csv_header(results);
        char* at = out.room(header.size());
        if (!at) return write_end::failed;
        out.wrote_to(put(at, header));
    }
    switch (format) {
        case table_format::tsv:
            return write_rows<table_format::tsv>(text, results, out, stop, rows_done);
        case table_format::csv:
            return write_rows<table_format::csv>(text, results, out, stop, rows_done);
        case table_format::jsonl:
            return write_rows<table_format::jsonl>(text, results, out, stop, rows_done);
    }
    return write_end::failed;
}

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
    output out(sink);
    const write_end end = write_all(format, text, results, out, stop, rows_done);
    if (end != write_end::done) return end;
    if (!out.flush()) return write_end::failed;
    if (rows_done) rows_done->store(results.size(), std::memory_order_relaxed);
    return write_end::done;
}

write_end write_table_overlapped(table_format format, std::string_view text,
                                 const search::result_set& results, const byte_sink& sink,
                                 std::stop_token stop, std::atomic<std::size_t>* rows_done) {
    detail::piece_pipeline pipeline(sink, stop, pipeline_buffers, pipeline_buffer_bytes,
                                    flush_bytes);
    output out(pipeline);
    // A piece refused by the pipeline is a failed sink or a stop; the stop decides.
    const auto refused = [&stop] {
        return stop.stop_requested() ? write_end::stopped : write_end::failed;
    };
    write_end end = write_all(format, text, results, out, stop, rows_done);
    if (end == write_end::failed) end = refused();
    if (end != write_end::done) return end;  // the pipeline drops what is not written yet
    if (!out.flush() || !pipeline.finish()) return refused();
    if (rows_done) rows_done->store(results.size(), std::memory_order_relaxed);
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
