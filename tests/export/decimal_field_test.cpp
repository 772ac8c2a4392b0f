// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <export/decimal_field.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace kestrune::exporting::detail {
namespace {

// A row's number updated in place writes what the standard library writes: through carries into
// a new digit and from the last eight digits into those before, small and large steps, steps
// back, and numbers too long to keep packed.
TEST(DecimalField, WritesTheNumberAfterEveryStep) {
    constexpr std::uint64_t starts[] = {0,
                                        95,
                                        99'999'900,
                                        199'999'998,
                                        9'999'999'900,
                                        12'345'699'999'998,
                                        999'999'999'999'900,
                                        std::numeric_limits<std::uint64_t>::max() - 300};
    constexpr std::uint64_t steps[] = {1, 0, 7, 99, 1, 3, 100, 1, 9, 12345};
    decimal_field field;
    for (const std::uint64_t start : starts) {
        std::uint64_t value = start;
        for (int round = 0; round < 40; ++round) {
            for (const std::uint64_t step : steps) {
                if (value > std::numeric_limits<std::uint64_t>::max() - step) value = start;
                value += step;
                field.advance_to(value);
                char out[40];
                const std::string written(out, field.put(out));
                ASSERT_EQ(written, std::to_string(value)) << "from " << start;
            }
        }
        field.advance_to(start / 3);  // back
        char out[40];
        ASSERT_EQ(std::string(out, field.put(out)), std::to_string(start / 3));
    }
}

}  // namespace
}  // namespace kestrune::exporting::detail
