// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' one timer: the median wall time of several calls of a piece of work, in the
// unit asked for (std::micro for microseconds, std::milli for milliseconds).
#pragma once

#include <algorithm>
#include <chrono>
#include <ratio>
#include <vector>

namespace kestrune::bench {

template <class Unit = std::micro, class Work>
double median_time(int runs, Work&& work) {
    using clock_type = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = clock_type::now();
        work();
        times.push_back(std::chrono::duration<double, Unit>(clock_type::now() - start).count());
    }
    const auto middle = times.begin() + runs / 2;
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

}  // namespace kestrune::bench
