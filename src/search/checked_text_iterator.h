// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <text/utf8_steps.h>
#include <unicode/umachine.h>

#include <atomic>
#include <boost/regex/icu.hpp>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stop_token>
#include <utility>

#include "search_options.h"
#include "state_budget.h"

namespace kestrune::search::detail {

/// Thrown out of the matcher when the search is asked to stop.
struct search_stopped {};
/// Thrown out of the matcher when one match attempt takes more steps than allowed.
struct attempt_too_long {};

/// Watches the steps a search takes through the text. Each step only reads one flag, the
/// guard's attention flag; whoever needs the search's thread sets it: a stop request (through a
/// stop callback) and a reader of the progress (`search_progress::wanted`). On the next step the
/// guard checks for a stop, brings the progress up to date and lowers the flag. Boost's own guard
/// counts states per attempt and takes seconds to give up; this reaches inside a single attempt,
/// so a stop request ends any search within microseconds.
///
/// The flag is found through a thread-local pointer, so the iterator Boost copies around stays
/// one plain pointer, and a step stores nothing: a pointer to the guard in every copy cost up to
/// half as much time again on many-match patterns, a shared step counter (a store per step)
/// up to twice the time of an unchecked search on long matches.
///
/// With a step limit per attempt the flag stays raised and every step is counted (tests use it
/// to reach the limit quickly; the program sets none).
class step_guard {
public:
    /// Over the text [first, last); the progress counts `bytes_per_unit` bytes of the text per
    /// byte between `first` and a step (a UTF-32 copy stands for a shorter UTF-8 text).
    step_guard(const char* first, const char* last, std::stop_token stop, search_progress* progress,
               std::size_t max_steps_per_attempt, double bytes_per_unit = 1.0)
        : m_first(first),
          m_last(last),
          m_bytes_per_unit(bytes_per_unit),
          m_stop(std::move(stop)),
          m_progress(progress),
          m_max_steps(max_steps_per_attempt),
          m_attention(m_max_steps ? &always
                      : progress  ? &progress->wanted
                                  : &m_own_attention),
          m_outer(std::exchange(t_current, this)),
          m_outer_attention(std::exchange(t_attention, m_attention)),
          m_on_stop(m_stop, stop_raiser{m_attention}) {}
    ~step_guard() {
        t_current = m_outer;
        t_attention = m_outer_attention;
    }
    step_guard(const step_guard&) = delete;
    step_guard& operator=(const step_guard&) = delete;

    /// One step of the search on this thread, now at `at`: a load and a branch, the rest out of
    /// line, so that the matcher's own iterator steps stay inline.
    [[gnu::always_inline]] static void step(const char* at) {
        if (t_attention->load(std::memory_order_relaxed)) [[unlikely]]
            t_current->check(at);
    }
    /// As `step`, and nothing when no search watches this thread (a scan run on its own).
    static void step_if_watched(const char* at) {
        if (t_attention) step(at);
    }
    /// A match was found: the next attempt starts with a fresh step count.
    void attempt_done(std::size_t matches) {
        m_attempt_steps = 0;
        if (m_progress) m_progress->matches.store(matches, std::memory_order_relaxed);
    }

private:
    struct stop_raiser {
        std::atomic<bool>* flag;
        void operator()() const noexcept {
            if (flag != &always) flag->store(true, std::memory_order_relaxed);
        }
    };

    [[gnu::cold, gnu::noinline]] void check(const char* at) {
        if (m_attention != &always) m_attention->store(false, std::memory_order_relaxed);
        if (m_stop.stop_requested()) throw search_stopped{};
        if (m_max_steps && ++m_attempt_steps > m_max_steps) throw attempt_too_long{};
        // Boost checks the text's last character before every search, stepping back from the
        // end; those steps say nothing of how far the search has got.
        const auto done = static_cast<std::size_t>(at - m_first);
        if (m_progress && done > m_furthest && m_last - at > 4) {
            m_furthest = done;
            m_progress->bytes_done.store(
                static_cast<std::size_t>(static_cast<double>(done) * m_bytes_per_unit),
                std::memory_order_relaxed);
        }
    }

    /// Raised for good: every step is checked.
    static inline std::atomic<bool> always{true};
    static thread_local step_guard* t_current;
    static thread_local std::atomic<bool>* t_attention;

    const char* m_first;
    const char* m_last;
    double m_bytes_per_unit;
    std::stop_token m_stop;
    search_progress* m_progress;
    std::size_t m_max_steps;
    std::size_t m_attempt_steps = 0;
    std::size_t m_furthest = 0;
    std::atomic<bool> m_own_attention{false};  ///< the flag when nobody reads the progress
    std::atomic<bool>* m_attention;
    step_guard* m_outer;  ///< a search running on this thread around this one (none in practice)
    std::atomic<bool>* m_outer_attention;
    std::stop_callback<stop_raiser> m_on_stop;  ///< last: it may raise the flag at once
};

/// A pointer into a text of `Unit`s (bytes, or code points of a UTF-32 copy) that tells the
/// step guard of its thread of every move, for Boost to search through. Only made while a
/// step_guard is alive on the thread. Random access, so that Boost skips over a run with one
/// jump where it can (`.*`); its guard stays the one it keeps over UTF-8 (see below).
template <typename Unit>
class checked_pointer {
public:
    using value_type = Unit;
    using difference_type = std::ptrdiff_t;
    using pointer = const Unit*;
    using reference = const Unit&;
    using iterator_category = std::random_access_iterator_tag;

    checked_pointer() = default;
    explicit checked_pointer(const Unit* at) : m_at(at) {}

    reference operator*() const { return *m_at; }
    reference operator[](difference_type n) const { return m_at[n]; }
    checked_pointer& operator++() { return *this += 1; }
    checked_pointer operator++(int) {
        checked_pointer before = *this;
        ++*this;
        return before;
    }
    checked_pointer& operator--() { return *this -= 1; }
    checked_pointer operator--(int) {
        checked_pointer before = *this;
        --*this;
        return before;
    }
    checked_pointer& operator+=(difference_type n) {
        m_at += n;
        step_guard::step(reinterpret_cast<const char*>(m_at));
        return *this;
    }
    checked_pointer& operator-=(difference_type n) { return *this += -n; }
    friend checked_pointer operator+(checked_pointer a, difference_type n) { return a += n; }
    friend checked_pointer operator+(difference_type n, checked_pointer a) { return a += n; }
    friend checked_pointer operator-(checked_pointer a, difference_type n) { return a -= n; }
    friend difference_type operator-(const checked_pointer& a, const checked_pointer& b) {
        return a.m_at - b.m_at;
    }
    friend bool operator==(const checked_pointer&, const checked_pointer&) = default;
    friend auto operator<=>(const checked_pointer&, const checked_pointer&) = default;
    [[nodiscard]] const Unit* base() const { return m_at; }

private:
    const Unit* m_at = nullptr;
};

using checked_text_iterator = checked_pointer<char>;

/// A UTF-8 text already known to be well formed, read as code points, telling the step guard of
/// its thread of every character it moves over: the matcher searches through this. It holds one
/// pointer and decodes where it stands; Boost's own decoder checks every byte and caches the code
/// point, which costs a quarter again on ASCII text once a step check sits beside it.
class checked_utf8_iterator {
public:
    using value_type = UChar32;
    using difference_type = std::ptrdiff_t;
    using pointer = const UChar32*;
    using reference = UChar32;
    using iterator_category = std::bidirectional_iterator_tag;

    checked_utf8_iterator() = default;
    explicit checked_utf8_iterator(const char* at) : m_at(at) {}

    [[gnu::always_inline]] UChar32 operator*() const { return text::decode_utf8(m_at); }
    [[gnu::always_inline]] checked_utf8_iterator& operator++() {
        m_at += text::utf8_length(*m_at);
        step_guard::step(m_at);
        return *this;
    }
    checked_utf8_iterator operator++(int) {
        checked_utf8_iterator before = *this;
        ++*this;
        return before;
    }
    [[gnu::always_inline]] checked_utf8_iterator& operator--() {
        do {
            --m_at;
        } while (text::is_utf8_continuation(*m_at));
        step_guard::step(m_at);
        return *this;
    }
    checked_utf8_iterator operator--(int) {
        checked_utf8_iterator before = *this;
        --*this;
        return before;
    }
    friend bool operator==(const checked_utf8_iterator& a, const checked_utf8_iterator& b) {
        return a.m_at == b.m_at;
    }
    [[nodiscard]] const char* base() const { return m_at; }

private:
    const char* m_at = nullptr;
};

/// Boost's UTF-8 decoder over a plain `const char*`, telling the step guard of its thread of
/// every character it moves over: the matcher searches a text that is not well-formed UTF-8
/// through this, so that Boost says where it goes wrong, with the matches before that place.
class checked_boost_utf8_iterator {
    using decoder = boost::u8_to_u32_iterator<const char*, UChar32>;

public:
    using value_type = UChar32;
    using difference_type = std::ptrdiff_t;
    using pointer = const UChar32*;
    using reference = UChar32;
    using iterator_category = std::bidirectional_iterator_tag;

    checked_boost_utf8_iterator() = default;
    /// At `at` in the text [first, last); Boost's checks of the range's ends apply.
    checked_boost_utf8_iterator(const char* at, const char* first, const char* last)
        : m_at(at, first, last) {}

    UChar32 operator*() const { return *m_at; }
    checked_boost_utf8_iterator& operator++() {
        ++m_at;
        step_guard::step(m_at.base());
        return *this;
    }
    checked_boost_utf8_iterator operator++(int) {
        checked_boost_utf8_iterator before = *this;
        ++*this;
        return before;
    }
    checked_boost_utf8_iterator& operator--() {
        --m_at;
        step_guard::step(m_at.base());
        return *this;
    }
    checked_boost_utf8_iterator operator--(int) {
        checked_boost_utf8_iterator before = *this;
        --*this;
        return before;
    }
    friend bool operator==(const checked_boost_utf8_iterator& a,
                           const checked_boost_utf8_iterator& b) {
        return a.m_at == b.m_at;
    }
    [[nodiscard]] const char* base() const { return m_at.base(); }

private:
    decoder m_at;
};

}  // namespace kestrune::search::detail

// Boost's guard over the checked pointers, as over UTF-8.
#include "boost_state_count.h"
#include "class_table_traits.h"

namespace boost::BOOST_REGEX_DETAIL_NS {
// Every search through the checked iterators keeps within the state budget of its thread, if any
// (see state_budget.h).
#define KESTRUNE_FIND_WITHIN_BUDGET(Iterator, Traits)                                              \
    template <>                                                                                    \
    inline bool perl_matcher<Iterator, std::allocator<sub_match<Iterator>>, Traits>::find() {      \
        return kestrune::search::detail::state_budget::find_within(max_state_count, state_count,   \
                                                                   [this] { return find_imp(); }); \
    }
KESTRUNE_FIND_WITHIN_BUDGET(kestrune::search::detail::checked_pointer<char>, cpp_regex_traits<char>)
KESTRUNE_FIND_WITHIN_BUDGET(kestrune::search::detail::checked_pointer<UChar32>, icu_regex_traits)
KESTRUNE_FIND_WITHIN_BUDGET(kestrune::search::detail::checked_utf8_iterator, icu_regex_traits)
KESTRUNE_FIND_WITHIN_BUDGET(kestrune::search::detail::checked_boost_utf8_iterator, icu_regex_traits)
KESTRUNE_FIND_WITHIN_BUDGET(kestrune::search::detail::checked_pointer<UChar32>,
                            kestrune::search::detail::class_table_traits)
KESTRUNE_FIND_WITHIN_BUDGET(kestrune::search::detail::checked_utf8_iterator,
                            kestrune::search::detail::class_table_traits)
KESTRUNE_FIND_WITHIN_BUDGET(kestrune::search::detail::checked_boost_utf8_iterator,
                            kestrune::search::detail::class_table_traits)
#undef KESTRUNE_FIND_WITHIN_BUDGET
}  // namespace boost::BOOST_REGEX_DETAIL_NS
