// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dfa_program.h"

#include <syntax/tree.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <map>

namespace kestrune::search::detail {

bool assertion_holds(dfa_assertion what, std::uint8_t left, std::uint8_t right, bool multi_line) {
    switch (what) {
        case dfa_assertion::word_boundary:
        case dfa_assertion::not_word_boundary: {
            // No character on one side counts as no word character.
            const bool boundary = ((left & info_word) != 0) != ((right & info_word) != 0);
            return boundary == (what == dfa_assertion::word_boundary);
        }
        case dfa_assertion::line_start:
            if (left & info_edge) return true;
            if (!multi_line) return false;
            // Never between the '\r' and '\n' of one line break.
            return (left & info_separator) && !((left & info_cr) && (right & info_lf));
        case dfa_assertion::line_end:
            if (right & info_edge) return true;
            if (!multi_line) return false;
            return (right & info_separator) && !((left & info_cr) && (right & info_lf));
        case dfa_assertion::text_start:
            return (left & info_edge) != 0;
        case dfa_assertion::text_end:
            return (right & info_edge) != 0;
    }
    return false;
}

std::uint16_t dfa_program::class_beyond_bmp(char32_t c) const {
    const auto it =
        std::upper_bound(m_beyond_bmp.begin(), m_beyond_bmp.end(), c,
                         [](char32_t value, const std::pair<char32_t, std::uint16_t>& run) {
                             return value < run.first;
                         });
    return std::prev(it)->second;
}

namespace {
// Instructions in one automaton; a pattern beyond it (counts written out) is left to the matcher.
constexpr std::size_t max_instructions = 20000;
// Classes of characters beyond this make the transition tables too wide to pay.
constexpr std::size_t max_classes = 1024;
}  // namespace

class dfa_builder {
public:
    explicit dfa_builder(const syntax::tree& t) : m_tree(t) {}

    std::optional<dfa_program> build() {
        dfa_program made;
        const code_point_set everything({{0, last_code_point}});
        const std::uint32_t any = set_index(everything);
        // Forward: the pattern, tried at each place in turn: a lazy loop over any character
        // before it, the pattern first.
        auto& forward = made.m_forward.code;
        forward.push_back({.kind = dfa_instruction::op::match});
        const std::optional<std::uint32_t> body = emit(forward, 0, 0, false);
        if (!body) return std::nullopt;
        const std::uint32_t loop =
            add(forward, {.kind = dfa_instruction::op::split, .next = *body});
        forward[loop].alt =
            add(forward, {.kind = dfa_instruction::op::consume, .set = any, .next = loop});
        made.m_forward.start = loop;
        // Reverse: the pattern read back from its end, anchored there.
        auto& reverse = made.m_reverse.code;
        reverse.push_back({.kind = dfa_instruction::op::match});
        const std::optional<std::uint32_t> back = emit(reverse, 0, 0, true);
        if (!back || nullable(0) || m_failed) return std::nullopt;
        made.m_reverse.start = *back;
        made.m_exact = !m_relaxed;
        if (m_tree.group_count > 0) build_groups(made);
        if (!classify(made)) return std::nullopt;
        return made;
    }

private:
    // The groups automaton: the pattern anchored, with saves around each group; none where it
    // might not give the matcher's groups.
    void build_groups(dfa_program& made) {
        auto& code = made.m_groups.code;
        code.push_back({.kind = dfa_instruction::op::match});
        m_saves = true;
        const std::optional<std::uint32_t> body = emit(code, 0, 0, false);
        m_saves = false;
        if (!body || m_failed) {
            m_failed = false;
            code.clear();
            return;
        }
        made.m_groups.start = *body;
        made.m_group_slots = 2 * (m_highest_group + 1);
    }

    bool holds_capture(std::uint32_t index) const {
        const syntax::node& n = m_tree.at(index);
        return n.kind == syntax::node_kind::capture ||
               std::any_of(n.children.begin(), n.children.end(),
                           [&](std::uint32_t c) { return holds_capture(c); });
    }

    static std::uint32_t add(std::vector<dfa_instruction>& code, dfa_instruction i) {
        code.push_back(i);
        return static_cast<std::uint32_t>(code.size() - 1);
    }

    std::uint32_t set_index(const code_point_set& set) {
        const auto it = std::find(m_sets.begin(), m_sets.end(), set);
        if (it != m_sets.end()) return static_cast<std::uint32_t>(it - m_sets.begin());
        m_sets.push_back(set);
        return static_cast<std::uint32_t>(m_sets.size() - 1);
    }

    // The code points a node of one character takes, when the automata read it exactly.
    std::optional<code_point_set> characters(const syntax::node& n, bool in_set) {
        using syntax::node_kind;
        // Under the case option the matcher compares what characters fold to (simple case
        // folding): a character stands for every one that folds as it does, and a class for
        // every character whose folding it holds. Sets are left to the matcher.
        const bool ignore_case = !in_set && (n.flags & syntax::ignore_case);
        if (ignore_case && n.kind != node_kind::literal && n.kind != node_kind::any_char &&
            n.kind != node_kind::char_class && n.kind != node_kind::property)
            return std::nullopt;
        const auto named = [&](const std::string& name) -> std::optional<code_point_set> {
            const code_point_set* set =
                ignore_case ? matcher_class_ignoring_case(name) : matcher_class(name);
            if (!set) return std::nullopt;
            return n.negated ? set->complement() : *set;
        };
        switch (n.kind) {
            case node_kind::literal: {
                if (!ignore_case) return code_point_set::single(n.value);
                std::vector<code_point_set::range> all;
                const auto folded = static_cast<char32_t>(
                    u_foldCase(static_cast<UChar32>(n.value), U_FOLD_CASE_DEFAULT));
                for (const char32_t c : case_closure(folded)) all.emplace_back(c, c);
                return code_point_set(std::move(all));
            }
            case node_kind::any_char:
                if (n.flags & syntax::dot_skips_newline)
                    return matcher_line_separators().complement();
                return code_point_set({{0, last_code_point}});
            case node_kind::char_class:
            case node_kind::property:
            case node_kind::posix_class:
                return named(n.name);
            case node_kind::set_range: {
                const syntax::node& low = m_tree.at(n.children.at(0));
                const syntax::node& high = m_tree.at(n.children.at(1));
                if (low.kind != node_kind::literal || high.kind != node_kind::literal)
                    return std::nullopt;
                return code_point_set({{low.value, high.value}});
            }
            case node_kind::set: {
                if (in_set) return std::nullopt;
                code_point_set all;
                for (const std::uint32_t child : n.children) {
                    const syntax::node& item = m_tree.at(child);
                    if (item.kind == node_kind::any_char || item.kind == node_kind::set)
                        return std::nullopt;
                    const std::optional<code_point_set> part = characters(item, true);
                    if (!part) return std::nullopt;
                    all.add(*part);
                }
                return n.negated ? all.complement() : all;
            }
            default:
                return std::nullopt;
        }
    }

    bool nullable(std::uint32_t index) {
        using syntax::node_kind;
        const syntax::node& n = m_tree.at(index);
        switch (n.kind) {
            case node_kind::literal:
            case node_kind::any_char:
            case node_kind::char_class:
            case node_kind::property:
            case node_kind::set:
                return false;
            case node_kind::alternation:
                return std::any_of(n.children.begin(), n.children.end(),
                                   [&](std::uint32_t c) { return nullable(c); });
            case node_kind::quantifier:
                return n.min == 0 || nullable(n.children.front());
            default:
                return std::all_of(n.children.begin(), n.children.end(),
                                   [&](std::uint32_t c) { return nullable(c); });
        }
    }

    // The code of node `index` going on to `next`, emitted back to front; nullopt when the node
    // is one the automata do not read.
    std::optional<std::uint32_t> emit(std::vector<dfa_instruction>& code, std::uint32_t index,
                                      std::uint32_t next, bool reverse) {
        using syntax::node_kind;
        if (m_failed || code.size() > max_instructions || ++m_depth > 400) return fail();
        struct leave {
            int& depth;
            ~leave() { --depth; }
        } on_leave{m_depth};
        const syntax::node& n = m_tree.at(index);
        // In the copy of a group standing for a back-reference, an assertion held where the
        // group stood, not necessarily where the copy reads: left out.
        const auto assertion = [&](dfa_assertion a) {
            if (!m_copying.empty()) return next;
            return add(code, {.kind = dfa_instruction::op::assert, .assertion = a, .next = next});
        };
        switch (n.kind) {
            case node_kind::pattern:
            case node_kind::sequence:
            case node_kind::capture:
            case node_kind::non_capture:
            case node_kind::option_group: {
                // Children one after the other; built from the one read last. The groups
                // automaton saves where a group ends after its children, where it starts before.
                const bool saves = m_saves && n.kind == node_kind::capture;
                const auto slot = static_cast<std::uint32_t>(2 * std::max(n.number, 0));
                if (saves && n.number < 1) return fail();
                std::uint32_t at = next;
                if (saves) {
                    m_highest_group = std::max(m_highest_group, slot / 2);
                    at =
                        add(code, {.kind = dfa_instruction::op::save, .set = slot + 1, .next = at});
                }
                const auto step = [&](std::uint32_t child) {
                    const auto entry = emit(code, child, at, reverse);
                    if (entry) at = *entry;
                    return entry.has_value();
                };
                if (reverse) {
                    for (const std::uint32_t child : n.children)
                        if (!step(child)) return fail();
                } else {
                    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
                        if (!step(*it)) return fail();
                }
                if (saves)
                    at = add(code, {.kind = dfa_instruction::op::save, .set = slot, .next = at});
                return at;
            }
            case node_kind::alternation: {
                std::vector<std::uint32_t> entries;
                for (const std::uint32_t child : n.children) {
                    const auto entry = emit(code, child, next, reverse);
                    if (!entry) return fail();
                    entries.push_back(*entry);
                }
                std::uint32_t at = entries.back();
                for (auto it = entries.rbegin() + 1; it != entries.rend(); ++it)
                    at = add(code, {.kind = dfa_instruction::op::split, .next = *it, .alt = at});
                return at;
            }
            case node_kind::option_setting:
            case node_kind::comment:
                return next;
            case node_kind::word_boundary:
                return assertion(dfa_assertion::word_boundary);
            case node_kind::not_word_boundary:
                return assertion(dfa_assertion::not_word_boundary);
            case node_kind::text_start:
                return assertion(dfa_assertion::text_start);
            case node_kind::text_end:
                return assertion(dfa_assertion::text_end);
            case node_kind::line_start:
            case node_kind::line_end:
                // Under (?-m) they are the text's ends, "$" without the final break: left out.
                if (m_copying.empty() && (n.flags & syntax::single_line_anchors)) return fail();
                return assertion(n.kind == node_kind::line_start ? dfa_assertion::line_start
                                                                 : dfa_assertion::line_end);
            case node_kind::backreference:
                return emit_backreference(code, index, next, reverse);
            case node_kind::quantifier:
                // Boost drops the case option of a quantified "(?i)" at match time but keeps
                // the literals it folded: left to Boost.
                if (m_tree.at(n.children.front()).kind == node_kind::option_setting) return fail();
                return emit_count(code, n, next, reverse);
            default: {
                const std::optional<code_point_set> set = characters(n, false);
                if (!set) return fail();
                return add(
                    code,
                    {.kind = dfa_instruction::op::consume, .set = set_index(*set), .next = next});
            }
        }
    }

    std::optional<std::uint32_t> emit_count(std::vector<dfa_instruction>& code,
                                            const syntax::node& n, std::uint32_t next,
                                            bool reverse) {
        const std::uint32_t body = n.children.front();
        // Boost treats an empty pass of a repeated part in ways of its own: left to it. An
        // endless repeat inside another ("(a+)+$") is where Boost backtracks until its guard
        // gives up; the outcome stays the matcher's own, with its message.
        const bool endless = n.max == syntax::unbounded;
        if (n.possessive || (n.max > 1 && nullable(body)) || (endless && m_in_endless > 0))
            return fail();
        // Boost may set or keep a group differently on a pass that matches nothing.
        if (m_saves && nullable(body) && holds_capture(body)) return fail();
        m_in_endless += endless ? 1 : 0;
        struct leave {
            int& depth;
            bool endless;
            ~leave() { depth -= endless ? 1 : 0; }
        } on_leave{m_in_endless, endless};
        const auto choice = [&](std::uint32_t take, std::uint32_t skip) {
            return n.lazy ? dfa_instruction{.kind = dfa_instruction::op::split,
                                            .next = skip,
                                            .alt = take}
                          : dfa_instruction{
                                .kind = dfa_instruction::op::split, .next = take, .alt = skip};
        };
        std::uint32_t at = next;
        if (n.max == syntax::unbounded) {
            const std::uint32_t loop = add(code, {.kind = dfa_instruction::op::split});
            const auto entry = emit(code, body, loop, reverse);
            if (!entry) return fail();
            code[loop] = choice(*entry, next);
            at = loop;
        } else {
            if (n.max - n.min > max_instructions) return fail();
            for (std::uint32_t k = n.min; k < n.max; ++k) {
                const auto entry = emit(code, body, at, reverse);
                if (!entry) return fail();
                at = add(code, choice(*entry, next));
            }
        }
        if (n.min > max_instructions) return fail();
        for (std::uint32_t k = 0; k < n.min; ++k) {
            const auto entry = emit(code, body, at, reverse);
            if (!entry) return fail();
            at = *entry;
        }
        return at;
    }

    // A back-reference repeats text its group matched (one to a group that took no part
    // matches nowhere, as in Perl), so the group's own pattern reads a superset of what it may
    // match: the automata of such a program find every place a match may be (the program is
    // not exact), and the groups automaton or the matcher decides there. Back-references
    // ignoring case, inside their own group or to a name several groups share are not read.
    std::optional<std::uint32_t> emit_backreference(std::vector<dfa_instruction>& code,
                                                    std::uint32_t index, std::uint32_t next,
                                                    bool reverse) {
        const syntax::node& n = m_tree.at(index);
        if (n.flags & syntax::ignore_case) return fail();
        const std::optional<std::uint32_t> group = referenced_group(n);
        if (!group || std::find(m_copying.begin(), m_copying.end(), *group) != m_copying.end())
            return fail();
        if (m_saves) {
            // The groups automaton compares with the group's text, as the matcher does. (A
            // reference inside its own group never gets here: the forward automaton, built
            // first, refused it while copying the group into itself.)
            const auto number = static_cast<std::uint32_t>(m_tree.at(*group).number);
            return add(code, {.kind = dfa_instruction::op::backref, .set = number, .next = next});
        }
        m_relaxed = true;
        m_copying.push_back(*group);
        const std::optional<std::uint32_t> copy = emit(code, *group, next, reverse);
        m_copying.pop_back();
        return copy ? copy : fail();
    }

    // The one capture node a back-reference names, by number or by name.
    std::optional<std::uint32_t> referenced_group(const syntax::node& reference) const {
        std::optional<std::uint32_t> found;
        for (std::uint32_t i = 0; i < m_tree.nodes.size(); ++i) {
            const syntax::node& g = m_tree.at(i);
            if (g.kind != syntax::node_kind::capture) continue;
            if (reference.name.empty() ? g.number != reference.number : g.name != reference.name)
                continue;
            if (found) return std::nullopt;
            found = i;
        }
        return found;
    }

    std::optional<std::uint32_t> fail() {
        m_failed = true;
        return std::nullopt;
    }

    // Splits the code points into classes no set tells apart, and notes what each class is.
    bool classify(dfa_program& made) {
        std::uint8_t used = 0;
        for (const auto* code : {&made.m_forward.code, &made.m_reverse.code})
            for (const dfa_instruction& i : *code) {
                if (i.kind != dfa_instruction::op::assert) continue;
                switch (i.assertion) {
                    case dfa_assertion::word_boundary:
                    case dfa_assertion::not_word_boundary:
                        used |= info_word | info_edge;
                        break;
                    case dfa_assertion::line_start:
                    case dfa_assertion::line_end:
                        used |= info_separator | info_cr | info_lf | info_edge;
                        break;
                    default:
                        used |= info_edge;
                        break;
                }
            }
        made.m_info_used = used;
        const code_point_set* word = matcher_class("w");
        if (!word) return false;
        std::vector<const code_point_set*> parts;
        for (const code_point_set& s : m_sets) parts.push_back(&s);
        const code_point_set cr = code_point_set::single(U'\r');
        const code_point_set lf = code_point_set::single(U'\n');
        if (used & info_word) parts.push_back(word);
        if (used & info_separator) {
            parts.push_back(&matcher_line_separators());
            parts.push_back(&cr);
            parts.push_back(&lf);
        }
        std::vector<char32_t> bounds = {0, 0x80, 0x10000, last_code_point + 1};
        for (const code_point_set* s : parts)
            for (const auto& [low, high] : s->ranges()) {
                bounds.push_back(low);
                bounds.push_back(high + 1);
            }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

        std::map<std::vector<bool>, std::uint16_t> classes;
        std::vector<char32_t> sample;  // one code point of each class
        // The bounds start at 0 and hold 0x10000: the runs below it fill the table in order.
        made.m_bmp.clear();
        made.m_bmp.reserve(0x10000);
        for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
            const char32_t low = bounds[b];
            const char32_t high = bounds[b + 1] - 1;
            std::vector<bool> signature;
            for (const code_point_set* s : parts) signature.push_back(s->contains(low));
            const auto [it, added] =
                classes.emplace(std::move(signature), static_cast<std::uint16_t>(classes.size()));
            if (added) {
                if (classes.size() > max_classes) return false;
                sample.push_back(low);
            }
            const std::uint16_t c = it->second;
            if (low < 0x10000) {
                made.m_bmp.insert(made.m_bmp.end(), std::min<char32_t>(high, 0xFFFF) + 1 - low, c);
            } else if (made.m_beyond_bmp.empty() || made.m_beyond_bmp.back().second != c) {
                made.m_beyond_bmp.emplace_back(low, c);
            }
        }
        for (char32_t c = 0; c < 0x80; ++c) made.m_ascii[c] = made.m_bmp[c];
        lead_classes(made);
        const std::size_t count = sample.size();
        made.m_info.assign(count + 1, 0);
        for (std::size_t c = 0; c < count; ++c) {
            const char32_t at = sample[c];
            std::uint8_t bits = 0;
            if (word->contains(at)) bits |= info_word;
            if (matcher_line_separators().contains(at)) bits |= info_separator;
            if (at == U'\r') bits |= info_cr;
            if (at == U'\n') bits |= info_lf;
            made.m_info[c] = bits;
        }
        made.m_info[count] = info_edge;
        made.m_takes.assign(m_sets.size() * count, 0);
        for (std::size_t s = 0; s < m_sets.size(); ++s)
            for (std::size_t c = 0; c < count; ++c)
                made.m_takes[s * count + c] = m_sets[s].contains(sample[c]) ? 1 : 0;
        return true;
    }

    // The classes of the characters each byte starts in UTF-8 (surrogates and overlong forms
    // included: a few too many does no harm).
    static void lead_classes(dfa_program& made) {
        const auto add = [&](std::uint8_t lead, std::uint16_t c) {
            auto& classes = made.m_lead_classes[lead];
            if (std::find(classes.begin(), classes.end(), c) == classes.end()) classes.push_back(c);
        };
        for (unsigned lead = 0; lead < 0x80; ++lead)
            add(static_cast<std::uint8_t>(lead), made.m_ascii[lead]);
        // The classes of code points low..high-1 of the BMP: a class is looked up once per run.
        const auto add_bmp = [&](std::uint8_t lead, char32_t low, char32_t high) {
            for (char32_t c = low; c < high; ++c)
                if (c == low || made.m_bmp[c] != made.m_bmp[c - 1]) add(lead, made.m_bmp[c]);
        };
        for (unsigned lead = 0xC2; lead <= 0xDF; ++lead)
            add_bmp(static_cast<std::uint8_t>(lead), (lead & 0x1F) << 6, ((lead & 0x1F) + 1) << 6);
        for (unsigned lead = 0xE0; lead <= 0xEF; ++lead)
            add_bmp(static_cast<std::uint8_t>(lead), (lead & 0x0F) << 12,
                    ((lead & 0x0F) + 1) << 12);
        for (unsigned lead = 0xF0; lead <= 0xF4; ++lead) {
            const char32_t low = std::max<char32_t>((lead & 0x07) << 18, 0x10000);
            const char32_t high =
                std::min<char32_t>((((lead & 0x07) + 1) << 18) - 1, last_code_point);
            add(static_cast<std::uint8_t>(lead), made.class_of(low));
            for (const auto& [first, c] : made.m_beyond_bmp)
                if (first > low && first <= high) add(static_cast<std::uint8_t>(lead), c);
        }
    }

    const syntax::tree& m_tree;
    std::vector<code_point_set> m_sets;
    bool m_failed = false;
    bool m_saves = false;  ///< emitting the groups automaton
    std::uint32_t m_highest_group = 0;
    int m_depth = 0;
    int m_in_endless = 0;                  ///< endless repeats around the node being emitted
    bool m_relaxed = false;                ///< a back-reference was read as its group
    std::vector<std::uint32_t> m_copying;  ///< the groups being copied for back-references
};

std::optional<dfa_program> dfa_program::build(const syntax::tree& t) {
    return dfa_builder(t).build();
}

}  // namespace kestrune::search::detail
