// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "match_table.h"

namespace kestrune::exporting::detail {

/// Hands full buffers of output from the thread that fills them to a writer thread of its own,
/// which gives them to the sink in order while the next ones are filled: formatting and writing
/// overlap. A few buffers go round, so memory stays flat; the filling thread waits while all of
/// them are queued. The sink is only ever called on the writer thread.
class piece_pipeline {
public:
    /// `buffers` in all, counting the one the filling thread holds; each starts `buffer_bytes`
    /// long. The sink gets a buffer in pieces of at most `piece_bytes`. A stop request on `stop`
    /// ends the writing before the next piece.
    piece_pipeline(const byte_sink& sink, std::stop_token stop, std::size_t buffers,
                   std::size_t buffer_bytes, std::size_t piece_bytes);
    /// Drops the pieces not written yet and waits for the writer (at most one sink call).
    ~piece_pipeline();
    piece_pipeline(const piece_pipeline&) = delete;
    piece_pipeline& operator=(const piece_pipeline&) = delete;

    /// Queues bytes [0, used) of `buffer` and puts an empty buffer in its place (waiting for
    /// one while all are queued). False once the sink has failed or a stop is requested; nothing
    /// more is written then.
    bool send(std::vector<char>& buffer, std::size_t used);
    /// Waits until every piece sent is written. False when the sink failed or a stop left pieces
    /// unwritten.
    bool finish();

private:
    struct piece {
        std::vector<char> bytes;
        std::size_t used = 0;
    };

    void write_pieces();

    const byte_sink& m_sink;
    std::stop_token m_stop;
    std::size_t m_piece_bytes;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;  ///< a piece queued, a buffer free, or an end
    std::deque<piece> m_queued;
    std::vector<std::vector<char>> m_free;
    bool m_closing = false;    ///< no more pieces come: write the queued ones and end
    bool m_abandoned = false;  ///< end without writing the queued pieces
    bool m_quit = false;       ///< the writer ended early: the sink failed or a stop came
    std::jthread m_writer;     ///< last: starts once the members it uses are made
};

}  // namespace kestrune::exporting::detail
