// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune::search {

/// One whole match or capture group: a byte offset and length into the searched UTF-8 text.
/// A group that took no part in the match has offset -1 (and length 0).
struct match_record {
    std::int32_t offset = -1;
    std::int32_t length = 0;

    [[nodiscard]] bool matched() const { return offset >= 0; }
    friend bool operator==(const match_record&, const match_record&) = default;
};

/// A growable array of match records in one contiguous block that never moves while it grows.
/// Where the system allows, the block is an address range reserved up front for the most records
/// a search can make, and memory is taken into it in large pre-faulted steps: faulting fresh
/// pages one at a time cost more than the matching itself on texts with millions of matches.
/// Elsewhere it is an ordinary heap array.
class record_store {
public:
    record_store() = default;
    ~record_store();
    record_store(record_store&& other) noexcept;
    record_store& operator=(record_store&& other) noexcept;
    record_store(const record_store&) = delete;
    record_store& operator=(const record_store&) = delete;

    /// Prepares for at most `max_records` records. Call once, before the first push_back.
    void reserve_up_to(std::size_t max_records);
    void push_back(match_record record) {
        if (m_size == m_capacity) grow();
        m_data[m_size++] = record;
    }
    /// Forgets every record after the first `count`.
    void keep_first(std::size_t count) { m_size = count < m_size ? count : m_size; }
    /// Gives back the memory beyond the records stored.
    void trim();

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] const match_record* data() const { return m_data; }
    [[nodiscard]] const match_record& operator[](std::size_t i) const { return m_data[i]; }
    /// Bytes of memory the block holds.
    [[nodiscard]] std::size_t bytes() const;

private:
    void grow();
    void release() noexcept;

    match_record* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;  ///< records that can be stored without growing
    std::size_t m_limit = 0;     ///< records the reserved range holds; 0 for a heap array
};

}  // namespace kestrune::search
