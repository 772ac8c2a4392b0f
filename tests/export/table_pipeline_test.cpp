// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The table written on a thread of its own while the next pieces are formatted: the same bytes
// as on one thread, and a stop or a failing sink ends both threads with nothing more written.
#include <export/match_table.h>
#include <gtest/gtest.h>
#include <search/pattern.h>

#include <atomic>
#include <cstddef>
#include <stop_token>
#include <string>
#include <thread>

namespace kestrune::exporting {
namespace {

/// Matches over mixed text, with quotes, commas, line breaks, CJK, groups that take no part,
/// and one match longer than a piece: a table of a few dozen pieces.
struct Fixture {
    Fixture() {
        for (int i = 0; i < 20000; ++i) text += "名字,\"甲\"\t😀 x;第二行\n z;";
        text += std::string(300000, 'w') + ";";
        results = search::pattern::compile("([^;]+?)(x)?;").compiled->search_all(text);
    }
    std::string text;
    search::result_set results;
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

class TablePipeline : public ::testing::TestWithParam<table_format> {};

TEST_P(TablePipeline, SameBytesAsOneThread) {
    const Fixture& f = fixture();
    std::string written;
    std::size_t pieces = 0;
    std::atomic<std::size_t> rows{0};
    EXPECT_EQ(write_table_overlapped(
                  GetParam(), f.text, f.results,
                  [&](std::string_view piece) {
                      written += piece;
                      ++pieces;
                      return true;
                  },
                  {}, &rows),
              write_end::done);
    EXPECT_GT(pieces, 20u);  // many times the buffers going round
    EXPECT_EQ(rows.load(), f.results.size());
    EXPECT_TRUE(written == table_text(GetParam(), f.text, f.results));  // no 30 MB diff printed
}

INSTANTIATE_TEST_SUITE_P(Formats, TablePipeline,
                         ::testing::Values(table_format::tsv, table_format::csv,
                                           table_format::jsonl));

/// The pieces a run of the whole table takes.
std::size_t pieces_of_table() {
    std::size_t pieces = 0;
    write_table_overlapped(table_format::csv, fixture().text, fixture().results,
                           [&](std::string_view) { return ++pieces > 0; });
    return pieces;
}

// A sink that fails (the first, a middle or the last piece) or asks for a stop while it writes:
// the writer takes no further piece, the formatting ends early, and the end says why. A failure
// is never reported as a table written.
TEST(TablePipelineEnds, FailureOrStopInAnyPiece) {
    const Fixture& f = fixture();
    const std::size_t all = pieces_of_table();
    ASSERT_GT(all, 20u);
    for (const bool stopping : {false, true}) {
        for (const std::size_t at : {std::size_t{1}, all / 2, all}) {
            if (stopping && at == all) continue;  // stopped after the last piece: all is written
            SCOPED_TRACE((stopping ? "stop in piece " : "failure in piece ") + std::to_string(at));
            std::stop_source stop;
            std::atomic<std::size_t> rows{0};
            std::size_t calls = 0;
            const write_end end = write_table_overlapped(
                table_format::csv, f.text, f.results,
                [&](std::string_view) {
                    if (++calls < at) return true;
                    if (!stopping) return false;
                    stop.request_stop();
                    return true;
                },
                stop.get_token(), &rows);
            EXPECT_EQ(end, stopping ? write_end::stopped : write_end::failed);
            EXPECT_EQ(calls, at);
            if (at < all) {
                EXPECT_LT(rows.load(), f.results.size());
            }
        }
    }
}

// As the window stops an export: from another thread while both threads run. Only a piece being
// written when the stop comes may still reach the sink.
TEST(TablePipelineEnds, StoppedFromAnotherThread) {
    const Fixture& f = fixture();
    std::stop_source stop;
    std::atomic<std::size_t> calls{0};
    std::atomic<std::size_t> rows{0};
    write_end end = write_end::done;
    std::jthread worker([&] {
        end = write_table_overlapped(
            table_format::jsonl, f.text, f.results,
            [&](std::string_view) {
                ++calls;
                return true;
            },
            stop.get_token(), &rows);
    });
    while (calls.load() < 3) std::this_thread::yield();
    stop.request_stop();
    const std::size_t at_stop = calls.load();
    worker.join();
    EXPECT_EQ(end, write_end::stopped);
    EXPECT_LE(calls.load(), at_stop + 1);
    EXPECT_LT(rows.load(), f.results.size());
}

}  // namespace
}  // namespace kestrune::exporting
