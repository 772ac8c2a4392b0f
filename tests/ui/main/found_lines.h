// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The match lines of a whole search, as the window's views are handed them after a run.
#pragma once

#include <search/match_lines.h>
#include <search/pattern.h>
#include <text/text_positions.h>

#include <QtGlobal>
#include <memory>
#include <string>

namespace kestrune::ui::test {

inline search::match_lines findAll(const std::string& pattern, std::string text) {
    auto shared = std::make_shared<const std::string>(std::move(text));
    const search::compile_result compiled = search::pattern::compile(pattern);
    if (!compiled) qFatal("the pattern does not compile");
    auto results =
        std::make_shared<const search::result_set>(compiled.compiled->search_all(*shared));
    return {shared, results, std::make_shared<const text::text_index>(*shared)};
}

}  // namespace kestrune::ui::test
