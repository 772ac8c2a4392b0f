// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace kestrune::search::detail {

/// A value made the first time it is asked for, once, by whichever thread asks first: for the
/// parts of a compiled pattern that only some searches read (searches share a pattern).
template <typename T>
class made_on_first_use {
public:
    /// The value, made with `make` (called with no arguments) on the first call.
    template <typename Make>
    [[nodiscard]] const T& get(Make&& make) const {
        std::call_once(m_once, [&] { m_value.emplace(std::forward<Make>(make)()); });
        return *m_value;
    }

private:
    mutable std::once_flag m_once;
    mutable std::optional<T> m_value;
};

}  // namespace kestrune::search::detail
