// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stop_token>
#include <utility>

#include "search_options.h"

namespace kestrune::search::detail {

/// Thrown out of the matcher when the search is asked to stop.
struct search_stopped {};
/// Thrown out of the matcher when one match attempt takes more steps than allowed.
struct attempt_too_long {};

/// Counts the steps a search takes through the text and, every `interval` of them, checks for a
/// stop request, the step limit of one attempt, and reports how far the search has got. Boost's
/// own guard counts states per attempt and takes seconds to give up; this reaches inside a
/// single attempt, so a stop request ends any search within microseconds.
///
/// The guard of the search running on a thread is found through a thread-local pointer, so the
/// iterator Boost copies around stays one plain pointer: a pointer to the guard in every copy
/// cost up to half as much time again on many-match patterns.
class step_guard {
public:
    static constexpr std::int32_t interval = 4096;

    step_guard(const char* first, const char* last, std::stop_token stop,
               search_progress* progress, std::size_t max_steps_per_attempt)
        : m_first(first), m_last(last), m_stop(std::move(stop)), m_progress(progress),
          m_max_steps(max_steps_per_attempt), m_outer(std::exchange(t_current, this)),
          m_outer_countdown(std::exchange(t_countdown, interval)) {}
    ~step_guard() {
        t_current = m_outer;
        t_countdown = m_outer_countdown;
    }
    step_guard(const step_guard&) = delete;
    step_guard& operator=(const step_guard&) = delete;

    /// One step of the search on this thread, now at `at`.
    static void step(const char* at) {
        if (--t_countdown == 0) t_current->check(at);
    }
    /// A match was found: the next attempt starts with a fresh step count.
    void attempt_done(std::size_t matches) {
        m_attempt_steps = 0;
        if (m_progress) m_progress->matches.store(matches, std::memory_order_relaxed);
    }

private:
    void check(const char* at) {
        t_countdown = interval;
        if (m_stop.stop_requested()) throw search_stopped{};
        m_attempt_steps += interval;
        if (m_max_steps && m_attempt_steps > m_max_steps) throw attempt_too_long{};
        // Boost checks the text's last character before every search, stepping back from the
        // end; those steps say nothing of how far the search has got.
        const auto done = static_cast<std::size_t>(at - m_first);
        if (m_progress && done > m_furthest && m_last - at > 4) {
            m_furthest = done;
            m_progress->bytes_done.store(done, std::memory_order_relaxed);
        }
    }

    static thread_local step_guard* t_current;
    static thread_local std::int32_t t_countdown;

    const char* m_first;
    const char* m_last;
    std::stop_token m_stop;
    search_progress* m_progress;
    std::size_t m_max_steps;
    std::size_t m_attempt_steps = 0;
    std::size_t m_furthest = 0;
    step_guard* m_outer;  ///< a search running on this thread around this one (none in practice)
    std::int32_t m_outer_countdown;
};

/// A `const char*` that tells the step guard of its thread of every move, for Boost to search
/// through. Only made while a step_guard is alive on the thread.
class checked_text_iterator {
public:
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    using iterator_category = std::bidirectional_iterator_tag;

    checked_text_iterator() = default;
    explicit checked_text_iterator(const char* at) : m_at(at) {}

    reference operator*() const { return *m_at; }
    checked_text_iterator& operator++() {
        step_guard::step(++m_at);
        return *this;
    }
    checked_text_iterator operator++(int) {
        checked_text_iterator before = *this;
        ++*this;
        return before;
    }
    checked_text_iterator& operator--() {
        step_guard::step(--m_at);
        return *this;
    }
    checked_text_iterator operator--(int) {
        checked_text_iterator before = *this;
        --*this;
        return before;
    }
    friend bool operator==(const checked_text_iterator& a, const checked_text_iterator& b) {
        return a.m_at == b.m_at;
    }
    [[nodiscard]] const char* base() const { return m_at; }

private:
    const char* m_at = nullptr;
};

}  // namespace kestrune::search::detail
