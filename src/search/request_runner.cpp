// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "request_runner.h"

#include <utility>

namespace kestrune::search {

request_runner::request_runner(deliver_function deliver)
    : m_deliver(std::move(deliver)),
      m_thread([this](std::stop_token stop) { work(std::move(stop)); }) {}

request_runner::~request_runner() {
    // Dropping the waiting request first means the stopped thread finds nothing to pick up, so the
    // wait in work() returns once request_stop() is seen.
    cancel();
    m_thread.request_stop();
    m_thread.join();
}

void request_runner::submit(search_request request) {
    {
        const std::lock_guard lock(m_mutex);
        // A newer request overwrites one still waiting, so only the latest ever runs.
        m_waiting = std::move(request);
        // Stopped under the same lock that work() holds when it swaps in a new source, so the stop
        // always reaches the run that is current.
        m_running.request_stop();
    }
    m_wake.notify_one();
}

void request_runner::cancel() {
    // Declared before the lock, so the dropped request is destroyed after the mutex is released.
    std::optional<search_request> dropped;  // freed outside the lock
    const std::lock_guard lock(m_mutex);
    dropped = std::exchange(m_waiting, std::nullopt);
    m_running.request_stop();
}

progress_snapshot request_runner::progress() const {
    m_progress.ask();  // for the next look: this one sees where the search was at the last
    return {m_progress_generation.load(std::memory_order_acquire),
            m_progress.bytes_done.load(std::memory_order_relaxed),
            m_progress_text_bytes.load(std::memory_order_relaxed),
            m_progress.matches.load(std::memory_order_relaxed)};
}

void request_runner::work(std::stop_token thread_stop) {
    for (;;) {
        search_request request;
        std::stop_token stop;
        {
            std::unique_lock lock(m_mutex);
            // Returns false only when the thread is being stopped and nothing waits; a request
            // already waiting is still taken.
            if (!m_wake.wait(lock, thread_stop, [this] { return m_waiting.has_value(); })) return;
            request = std::move(*m_waiting);
            m_waiting.reset();
            // A fresh source for each run, since a stop_source once stopped stays stopped.
            m_running = std::stop_source();
            stop = m_running.get_token();
        }
        m_progress.bytes_done.store(0, std::memory_order_relaxed);
        m_progress.matches.store(0, std::memory_order_relaxed);
        m_progress_text_bytes.store(request.text.size(), std::memory_order_relaxed);
        // Published last with release order, so a reader that acquires the new generation also
        // sees the reset counters and the new text size.
        m_progress_generation.store(request.generation, std::memory_order_release);

        search_outcome outcome = run_search(request, {stop, &m_progress, {}}, &m_cache);
        request = {};  // a stopped run's text and records go here, not on the window's thread
        // Cancelled outcomes are dropped here, so deliver only ever gets finished runs.
        if (!outcome.cancelled()) m_deliver(std::move(outcome));
    }
}

}  // namespace kestrune::search
