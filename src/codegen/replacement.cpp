// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "replacement.h"

#include <replace/format.h>

namespace kestrune::codegen {

namespace {

// The groups the format may name, as the matcher numbers and names them: groups that share a
// number under "(?|…)" take the first name written.
replace::format_groups groups_of(const syntax::tree& t) {
    replace::format_groups groups;
    // Names are indexed by group number, with slot 0 for the whole match, so the vector needs
    // group_count + 1 entries; groups without a name keep an empty entry.
    groups.names.resize(t.group_count + 1);
    for (const syntax::node& n : t.nodes) {
        if (n.kind != syntax::node_kind::capture || n.name.empty() || n.number <= 0) continue;
        const auto g = static_cast<std::size_t>(n.number);
        // A capture whose number is already named leaves that name in place, so under "(?|…)" the
        // first name written wins; numbers past group_count are skipped.
        if (g <= t.group_count && groups.names[g].empty()) groups.names[g] = n.name;
    }
    return groups;
}

}  // namespace

std::string replacement_fault(std::string_view format, const syntax::tree& t) {
    const replace::format_result read = replace::parse_format(format, groups_of(t));
    // The result tests true when the format is accepted; only then is the returned string empty.
    return read ? std::string() : read.fault.message;
}

std::optional<std::vector<replacement_piece>> read_replacement(std::string_view format,
                                                               const syntax::tree& t) {
    const replace::format_result read = replace::parse_format(format, groups_of(t));
    // A format that changes case is refused as a whole, since a piece can hold only fixed text or
    // groups.
    if (!read || read.format->changes_case) return std::nullopt;
    const replace::parsed_format& parsed = *read.format;
    std::vector<replacement_piece> pieces;
    for (const replace::format_item& item : parsed.items) {
        switch (item.what) {
            case replace::format_item::kind::literal:
                // Neighbouring literal items join into one text piece, and a new piece starts only
                // after a group piece. For example, "a$1b" gives {"a"}, {group 1}, {"b"}.
                if (pieces.empty() || !pieces.back().groups.empty()) pieces.push_back({});
                // All literal text lives in one string, and the item's first and count give its
                // offset and length there.
                pieces.back().text += parsed.literals.substr(item.first, item.count);
                break;
            case replace::format_item::kind::group:
                pieces.push_back({{}, {static_cast<int>(item.first)}});
                break;
            case replace::format_item::kind::named: {
                replacement_piece piece;
                // A named item indexes parsed.names, which lists every group number carrying that
                // name, so the piece can fall back across groups that share it.
                for (const std::uint32_t g : parsed.names[item.first])
                    piece.groups.push_back(static_cast<int>(g));
                pieces.push_back(std::move(piece));
                break;
            }
            // One such item drops the whole result, including pieces already built.
            default:  // the text around the match, case changes
                return std::nullopt;
        }
    }
    return pieces;
}

}  // namespace kestrune::codegen
