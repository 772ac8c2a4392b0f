// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
// Only Linux builds take the reserved-range path; every block under this macro below falls back to
// the heap array elsewhere.
#define KESTRUNE_RESERVED_RANGES 1
#endif

#include <text/fresh_pages.h>

namespace kestrune::search {

namespace {

constexpr std::size_t record_size = sizeof(match_record);
// For example, with 8-byte records a full step is 524288 records.
constexpr std::size_t step_records = (std::size_t{4} << 20) / record_size;  // 4 MiB per step
// The first steps are smaller (64 KiB, doubling): a search with few matches need not fault in
// 4 MiB.
constexpr std::size_t first_step_records = (std::size_t{64} << 10) / record_size;
// The heap array starts at this many records and then doubles.
constexpr std::size_t first_heap_records = 64;

#ifdef KESTRUNE_RESERVED_RANGES
std::size_t page_size() {
    // Asked of the system once; later calls reuse the stored value.
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t page_rounded(std::size_t bytes) {
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
    return (bytes + page_size() - 1) / page_size() * page_size();
}
#endif

}  // namespace

record_store::~record_store() {
    release();
}

// The moved-from store is left empty, so its destructor releases nothing.
record_store::record_store(record_store&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_limit(std::exchange(other.m_limit, 0)) {}

record_store& record_store::operator=(record_store&& other) noexcept {
    // Without this guard a self-move would free the block and then take back the null pointer just
    // written.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_limit = std::exchange(other.m_limit, 0);
    }
    return *this;
}

void record_store::release() noexcept {
    if (m_data) {
#ifdef KESTRUNE_RESERVED_RANGES
        // A nonzero m_limit marks a mapped range; the whole reserved range is unmapped, not only
        // the part faulted in so far.
        if (m_limit)
            munmap(m_data, m_limit * record_size);
        else
#endif
            std::free(m_data);
    }
    // Resetting every field makes release() harmless to repeat, as when trim() empties a store
    // that is later destroyed.
    m_data = nullptr;
    m_size = m_capacity = m_limit = 0;
}

void record_store::reserve_up_to([[maybe_unused]] std::size_t max_records) {
#ifdef KESTRUNE_RESERVED_RANGES
    // Reserves only before any record exists; zero, or a count whose byte size could overflow once
    // rounded up to a page, keeps the heap path.
    if (m_data || max_records == 0 || max_records > SIZE_MAX / record_size - page_size()) return;
    const std::size_t bytes = page_rounded(max_records * record_size);
    // MAP_NORESERVE lets the range cover the most records a search can make without committing
    // memory for pages never written.
    void* range = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return;  // a heap array serves then
    m_data = static_cast<match_record*>(range);
    // The limit is counted from the rounded bytes, so it may exceed max_records by up to a page's
    // worth of records.
    m_limit = bytes / record_size;
#endif
}

void record_store::grow() {
#ifdef KESTRUNE_RESERVED_RANGES
    if (m_limit) {
        // The reserved range neither moves nor extends, so filling it ends in an exception rather
        // than a reallocation.
        if (m_capacity == m_limit) throw std::length_error("more match records than reserved");
        // The step is the current capacity clamped between the first and the full step, cut at the
        // reserved end: from 0 it takes 64 KiB, then 64 KiB again, 128 KiB, 256 KiB, doubling the
        // total until steps reach 4 MiB.
        const std::size_t step = std::min(std::clamp(m_capacity, first_step_records, step_records),
                                          m_limit - m_capacity);
        // Fault the whole step in at once; where the kernel cannot, pages fault in as written.
        text::fault_in(m_data + m_capacity, step * record_size);
        m_capacity += step;
        return;
    }
#endif
    const std::size_t next = m_capacity ? m_capacity * 2 : first_heap_records;
    // Checked before multiplying, so next * record_size cannot wrap around.
    if (next > SIZE_MAX / record_size) throw std::bad_alloc();
    void* grown = std::realloc(m_data, next * record_size);
    // On failure realloc leaves the old block in place, so the store keeps its records and its
    // size.
    if (!grown) throw std::bad_alloc();
    m_data = static_cast<match_record*>(grown);
    m_capacity = next;
}

void record_store::trim() {
    // An empty store gives all its memory back, a reserved range included, and becomes a heap
    // store again with m_limit 0.
    if (m_size == 0) {
        release();
        return;
    }
#ifdef KESTRUNE_RESERVED_RANGES
    if (m_limit) {
        // Every step is a whole number of pages, so the pages kept are all populated.
        const std::size_t kept = page_rounded(m_size * record_size);
        if (kept < m_limit * record_size)
            munmap(reinterpret_cast<char*>(m_data) + kept, m_limit * record_size - kept);
        // Capacity and limit both shrink to the kept pages: 1000 records of 8 bytes is 8000 bytes,
        // kept as 8192, so capacity becomes 1024 and a push past it throws length_error.
        m_capacity = m_limit = kept / record_size;
        return;
    }
#endif
    if (m_size < m_capacity) {
        // A failed shrinking realloc leaves the old block valid, so the failure is simply ignored
        // and the capacity stays as it was.
        if (void* trimmed = std::realloc(m_data, m_size * record_size)) {
            m_data = static_cast<match_record*>(trimmed);
            m_capacity = m_size;
        }
    }
}

std::size_t record_store::bytes() const {
    // Counts capacity, not size: room taken in, filled or not, is memory held.
    return m_capacity * record_size;
}

}  // namespace kestrune::search
