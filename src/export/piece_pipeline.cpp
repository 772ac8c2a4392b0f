// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "piece_pipeline.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kestrune::exporting::detail {

// Moves filled buffers from the filling thread to a writer thread through one mutex-guarded queue
// and a free list. send queues a buffer and takes a free one back; write_pieces hands each queued
// buffer to the sink in slices outside the lock and then returns it to the free list. finish lets
// the writer drain the queue, while the destructor makes it end without writing the rest. The
// constructor makes buffers - 1 free buffers, because the caller already holds one.
piece_pipeline::piece_pipeline(const byte_sink& sink, std::stop_token stop, std::size_t buffers,
                               std::size_t buffer_bytes, std::size_t piece_bytes)
    : m_sink(sink), m_stop(std::move(stop)), m_piece_bytes(piece_bytes) {
    for (std::size_t i = 1; i < buffers; ++i) m_free.emplace_back(buffer_bytes);
    m_writer = std::jthread([this] { write_pieces(); });
}

piece_pipeline::~piece_pipeline() {
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_changed.notify_all();
    // After finish has joined the writer, joinable is false, so the thread is not joined twice.
    if (m_writer.joinable()) m_writer.join();
}

bool piece_pipeline::send(std::vector<char>& buffer, std::size_t used) {
    std::unique_lock lock(m_mutex);
    if (m_quit) return false;
    m_queued.push_back({std::move(buffer), used});
    m_changed.notify_all();
    // Woken by a stop request too: the writer may be stuck in a slow write.
    if (!m_changed.wait(lock, m_stop, [this] { return !m_free.empty() || m_quit; }) || m_quit)
        return false;
    buffer = std::move(m_free.back());
    m_free.pop_back();
    return true;
}

bool piece_pipeline::finish() {
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_writer.join();
    // m_quit is read after the join, so it holds the writer's last value.
    return !m_quit;
}

void piece_pipeline::write_pieces() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queued.empty() || m_closing || m_abandoned; });
        if (m_abandoned || m_queued.empty()) return;  // dropped, or closing with all written
        piece next = std::move(m_queued.front());
        m_queued.pop_front();
        // The lock is released for the sink calls, so that send can queue the next buffer
        // meanwhile.
        lock.unlock();
        bool written = true;
        bool stopped = false;
        // For example, used = 150 with m_piece_bytes = 64 gives slices of 64, 64 and 22.
        for (std::size_t at = 0; at < next.used && written; at += m_piece_bytes) {
            if (m_stop.stop_requested()) {
                stopped = true;
                break;
            }
            written = m_sink(
                std::string_view(next.bytes.data() + at, std::min(m_piece_bytes, next.used - at)));
        }
        lock.lock();
        // The buffer goes back even after a failure, so a waiting send wakes and then sees m_quit.
        m_free.push_back(std::move(next.bytes));
        m_quit = !written || stopped;
        m_changed.notify_all();
        if (m_quit) return;
    }
}

}  // namespace kestrune::exporting::detail
