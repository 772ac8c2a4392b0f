// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_store.h"

#include <gtest/gtest.h>

#include <utility>

namespace kestrune::search {
namespace {

// Fills a store past several growth steps, trims it, moves it, and reads every record back.
void fill_and_check(record_store store, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        store.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i % 7)});
    store.trim();
    ASSERT_EQ(store.size(), count);
    EXPECT_GE(store.bytes(), count * sizeof(match_record));
    EXPECT_LE(store.bytes(), count * sizeof(match_record) + 4096);

    record_store moved = std::move(store);
    EXPECT_TRUE(store.empty());
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(moved[i].offset, static_cast<std::int32_t>(i));
        ASSERT_EQ(moved[i].length, static_cast<std::int32_t>(i % 7));
    }
}

TEST(RecordStore, ReservedRangeGrowsInStepsAndTrims) {
    constexpr std::size_t count = 1'500'000;  // three 4 MiB steps
    record_store store;
    store.reserve_up_to(2 * count);
    fill_and_check(std::move(store), count);
}

TEST(RecordStore, HeapArrayWithoutReservation) {
    fill_and_check(record_store{}, 100'000);
}

TEST(RecordStore, ReservedRangeRefusesMoreThanReserved) {
    record_store store;
    store.reserve_up_to(10);  // one page: a bug in the bound must not write past it
    EXPECT_THROW(for (std::size_t i = 0; i <= 1'000'000; ++i) store.push_back({}),
                 std::length_error);
}

TEST(RecordStore, TrimmingAnEmptyStoreFreesEverything) {
    record_store store;
    store.reserve_up_to(1000);
    store.trim();
    EXPECT_EQ(store.bytes(), 0u);
    EXPECT_EQ(store.data(), nullptr);
}

}  // namespace
}  // namespace kestrune::search
