// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "where_it_stops.h"

#include <vector>

namespace kestrune::explain {

using syntax::node_kind;

namespace {

// The pattern's top-level items: the root sequence's children, or the root's body as one item.
std::vector<syntax::span> top_level_items(const syntax::tree& t) {
    const syntax::node& body = t.at(t.root().children.front());
    std::vector<syntax::span> items;
    if (body.kind == node_kind::sequence) {
        for (const std::uint32_t child : body.children) items.push_back(t.at(child).where);
    } else {
        items.push_back(body.where);
    }
    return items;
}

struct attempt {
    bool matched = false;
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string stop_reason;
    bool cancelled = false;
};

// Searches `text` for `pattern`; a part that does not compile on its own (a backreference to a
// later group) counts as not matching.
attempt try_part(std::string_view pattern, std::string_view text,
                 const search::search_options& options, const search::search_control& control) {
    attempt out;
    const search::compile_result compiled =
        search::pattern::compile(pattern, options.case_sensitive);
    if (!compiled) return out;
    const search::result_set results =
        compiled.compiled->search_all(text, options.multi_line, control);
    out.stop_reason = results.stop_reason();
    out.cancelled = results.cancelled();
    if (results.empty()) return out;
    out.matched = true;
    out.offset = static_cast<std::size_t>(results.whole(0).offset);
    out.length = static_cast<std::size_t>(results.whole(0).length);
    return out;
}

}  // namespace

stop_point where_it_stops(const syntax::tree& t, std::string_view text,
                          const search::search_options& options,
                          const search::search_control& control) {
    const std::vector<syntax::span> items = top_level_items(t);
    stop_point out;
    out.parts = items.size();
    // The leading part of `count` items: the pattern up to the end of its last item, with the
    // option settings and comments written before it.
    const auto part = [&](std::size_t count) {
        return std::string_view(t.text).substr(0, count == 0 ? 0 : items[count - 1].byte_end);
    };
    const auto note = [&](const attempt& a) {
        if (!a.stop_reason.empty() && out.stop_reason.empty()) out.stop_reason = a.stop_reason;
        out.cancelled = out.cancelled || a.cancelled;
    };

    attempt best;
    std::size_t low = 0;              // a part of this many items matches (none always does)
    std::size_t high = items.size();  // a part of this many items does not (yet unknown)
    const attempt whole = try_part(part(items.size()), text, options, control);
    note(whole);
    if (whole.matched) {
        low = items.size();
        best = whole;
    } else {
        while (high - low > 1 && !out.cancelled) {
            const std::size_t middle = low + (high - low) / 2;
            const attempt a = try_part(part(middle), text, options, control);
            note(a);
            if (a.matched) {
                low = middle;
                best = a;
            } else {
                high = middle;
            }
        }
    }
    out.matched_parts = low;
    out.matched = {0, 0, 0, 0};
    if (low > 0) {
        out.matched.byte_end = items[low - 1].byte_end;
        out.matched.char_end = items[low - 1].char_end;
    }
    if (low < items.size()) out.failing = items[low];
    if (best.matched) {
        out.match_offset = best.offset;
        out.match_length = best.length;
    }
    return out;
}

}  // namespace kestrune::explain
