// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "search_request.h"

namespace kestrune::search {

/// How far the request being computed has got.
struct progress_snapshot {
    std::uint64_t generation = 0;  ///< the request it is for; 0 when none has started
    std::size_t bytes_done = 0;
    std::size_t text_bytes = 0;
    std::size_t matches = 0;
};

/// Computes search requests on a thread of its own, one at a time. At most one request runs
/// and one waits: a new request replaces the waiting one and stops the running one, so the
/// thread is free for the newest input within microseconds. Each finished outcome goes to
/// `deliver`, called on the runner's thread; stopped runs deliver nothing.
class request_runner {
public:
    using deliver_function = std::function<void(search_outcome&&)>;

    explicit request_runner(deliver_function deliver);
    /// Stops the running request and waits for the thread to end.
    ~request_runner();
    request_runner(const request_runner&) = delete;
    request_runner& operator=(const request_runner&) = delete;

    /// Queues `request` in place of any waiting one and stops the running one.
    void submit(search_request request);
    /// Drops the waiting request and stops the running one.
    void cancel();

    /// Progress of the request running now, or of the last one to run.
    [[nodiscard]] progress_snapshot progress() const;

private:
    void work(std::stop_token thread_stop);

    deliver_function m_deliver;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::optional<search_request> m_waiting;
    std::stop_source m_running;  ///< stops the request being computed
    search_progress m_progress;
    std::atomic<std::uint64_t> m_progress_generation{0};
    std::atomic<std::size_t> m_progress_text_bytes{0};
    search_cache m_cache;  ///< used by the runner's thread only
    std::jthread m_thread;  ///< last: starts after everything it uses exists
};

}  // namespace kestrune::search
