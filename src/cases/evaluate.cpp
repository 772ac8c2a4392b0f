// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluate.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace kestrune::cases {

namespace {

struct expectation_entry {
    expectation kind;
    std::string_view key;
    std::string_view label;
};

constexpr expectation_entry expectation_table[] = {
    {expectation::matches, "matches", "匹配"},
    {expectation::no_match, "no-match", "不匹配"},
    {expectation::whole_text, "whole", "整段匹配"},
    {expectation::group_equals, "group", "分组等于"},
};

const expectation_entry& entry_of(expectation kind) {
    return *std::find_if(std::begin(expectation_table), std::end(expectation_table),
                         [&](const expectation_entry& e) { return e.kind == kind; });
}

found_part part_of(const search::match_record& record, std::string_view text) {
    return {record.offset, record.length,
            std::string(text.substr(static_cast<std::size_t>(record.offset),
                                    static_cast<std::size_t>(record.length)))};
}

case_result failed(std::string why, std::optional<found_part> found = std::nullopt) {
    return {false, std::move(why), std::move(found)};
}

// The number of the group a case names: its digits (0 for the whole match), or the first group
// of that name; nothing when the pattern has no such group.
std::optional<std::size_t> group_number(const search::pattern& pattern, std::string_view group) {
    std::size_t number = 0;
    const auto [end, ec] = std::from_chars(group.data(), group.data() + group.size(), number);
    if (!group.empty() && ec == std::errc{} && end == group.data() + group.size())
        return number <= pattern.group_count() ? std::optional(number) : std::nullopt;
    for (std::size_t g = 1; g <= pattern.group_count(); ++g)
        if (!group.empty() && pattern.group_name(g) == group) return g;
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    return "“" + std::string(text) + "”";
}

}  // namespace

std::string_view expectation_key(expectation kind) {
    return entry_of(kind).key;
}
std::string_view expectation_label(expectation kind) {
    return entry_of(kind).label;
}

std::optional<expectation> expectation_named(std::string_view key) {
    for (const expectation_entry& e : expectation_table)
        if (e.key == key) return e.kind;
    return std::nullopt;
}

std::size_t evaluation::failures() const {
    return static_cast<std::size_t>(std::count_if(results.begin(), results.end(),
                                                  [](const case_result& r) { return !r.passed; }));
}

case_result judge(const search::pattern& pattern, const test_case& one, bool multi_line,
                  std::stop_token stop) {
    std::size_t group = 0;
    if (one.kind == expectation::group_equals) {
        const std::optional<std::size_t> number = group_number(pattern, one.group);
        if (!number) return failed("表达式没有分组 " + quoted(one.group));
        group = *number;
    }
    // The case's own text, searched alone: each case stands for a text the user may type.
    const std::string_view text = search::until_nul(one.text);
    search::search_control control;
    control.stop = std::move(stop);
    // Each verdict rests on the first matches only. A match that is the whole text starts at 0,
    // and only the first match can start there, or the second after an empty first match.
    control.max_matches = one.kind == expectation::whole_text ? 2 : 1;
    const search::result_set found = pattern.search_all(text, multi_line, control);
    if (found.cut_short())
        return failed("搜索在匹配器的上限处中止，结果不可靠：" + found.stop_reason());
    const bool any = !found.empty();
    switch (one.kind) {
        case expectation::matches:
            return any ? case_result{true, {}, {}} : failed("没有匹配");
        case expectation::no_match:
            return any ? failed("找到了匹配", part_of(found.whole(0), text))
                       : case_result{true, {}, {}};
        case expectation::whole_text:
            if (!any) return failed("没有匹配");
            for (std::size_t i = 0; i < found.size(); ++i) {
                const search::match_record& whole = found.whole(i);
                if (whole.offset == 0 && static_cast<std::size_t>(whole.length) == text.size())
                    return {true, {}, {}};
            }
            return failed("没有一处匹配是整段文本", part_of(found.whole(0), text));
        case expectation::group_equals: {
            if (!any) return failed("没有匹配");
            const search::match_record& record = found.match(0)[group];
            if (!record.matched())
                return failed("分组 " + quoted(one.group) + " 没有参与匹配",
                              part_of(found.whole(0), text));
            found_part part = part_of(record, text);
            if (part.text == one.expected) return {true, {}, {}};
            std::string why = "分组 " + quoted(one.group) + " 是 " + quoted(part.text);
            return failed(std::move(why), std::move(part));
        }
    }
    return failed("未知的期望");
}

evaluation evaluate(const search::pattern& pattern, std::span<const test_case> list,
                    bool multi_line, std::stop_token stop, std::atomic<std::size_t>* done) {
    // The cases are judged in small runs taken in turn by this thread and, for a list long
    // enough to gain from it, one more: a case's verdict depends on its own text alone.
    constexpr std::size_t run = 16;
    std::vector<case_result> results(list.size());
    std::vector<std::uint8_t> judged_flags(list.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto judge_runs = [&] {
        for (;;) {
            const std::size_t first = next.fetch_add(run, std::memory_order_relaxed);
            if (first >= list.size()) return;
            const std::size_t last = std::min(list.size(), first + run);
            for (std::size_t i = first; i < last; ++i) {
                if (stop.stop_requested()) return;
                case_result result = judge(pattern, list[i], multi_line, stop);
                if (stop.stop_requested()) return;
                results[i] = std::move(result);
                judged_flags[i] = 1;
                if (done) done->fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    const bool two = list.size() >= 4 * run && std::thread::hardware_concurrency() > 1;
    {
        std::jthread helper;
        if (two) helper = std::jthread(judge_runs);
        judge_runs();
    }  // the helper has ended here

    evaluation judged;
    // Stopped: the verdicts up to the first case not judged.
    const auto unjudged = std::find(judged_flags.begin(), judged_flags.end(), 0);
    judged.stopped = unjudged != judged_flags.end();
    results.resize(static_cast<std::size_t>(unjudged - judged_flags.begin()));
    judged.results = std::move(results);
    return judged;
}

std::vector<std::size_t> failures_first(const evaluation& judged) {
    std::vector<std::size_t> order(judged.results.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_partition(order.begin(), order.end(),
                          [&](std::size_t i) { return !judged.results[i].passed; });
    return order;
}

}  // namespace kestrune::cases
