// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The matcher's check for a recursion that enters itself again before reading a character. The
// matcher finds it while it works out which characters can start a match, over its compiled
// states, and what it finds depends on how those states are laid out (an alternation at the top
// level, for one, leaves the whole pattern's start inside its first branch). So the tree is laid
// out as the matcher's states first, and the same walk runs over them, step for step.
#include <cstdint>
#include <limits>
#include <vector>

#include "parser.h"

namespace kestrune::syntax::detail {

namespace {

enum class step : std::uint8_t {
    startmark,        ///< "(" of a group: `index` is its number, 0, or negative for the others
    endmark,          ///< ")" of a group
    literal,          ///< reads one character
    wild,             ///< any character
    set,              ///< a class or set
    backref,          ///< a backreference
    end_line,         ///< "$" where lines count
    buffer_end,       ///< the end of the text
    soft_buffer_end,  ///< `\Z`
    word_start,       ///< `\<`
    word_end,         ///< `\>`
    recurse,          ///< a recursion: `target` is the group it enters
    accept,           ///< (*ACCEPT)
    match,            ///< the end of the pattern
    commit,           ///< (*COMMIT), (*PRUNE), (*SKIP)
    jump,             ///< on to `alt`
    alt,              ///< on, or to `alt`
    repeat,           ///< into the repeated part, or past it to `alt`
    other,            ///< zero-width and not looked into: anchors, options, conditions…
};

struct state {
    step kind = step::other;
    std::int32_t index = 0;  ///< a group's number (startmark, endmark)
    std::uint32_t alt = 0;   ///< jump, alt, repeat: where the other way leads
    std::uint32_t min = 0;   ///< repeat: the least count
    std::uint32_t repeat_id = 0;
    std::int32_t target = 0;   ///< recurse: the group number it enters
    bool map_started = false;  ///< alt, repeat: the start characters were begun
};

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

// The tree laid out as the matcher's states; every state's next is the one after it.
class layout {
public:
    layout(const tree& t) : m_tree(t) {
        const node& body = t.at(t.root().children.front());
        // The top level's alternatives are inserted before the matcher's own "(" of group 0.
        if (body.kind == node_kind::alternation) {
            alternatives(body, [&] { add(step::startmark, 0); });
        } else {
            add(step::startmark, 0);
            lay(body);
        }
        add(step::match);
    }

    std::vector<state> states;

private:
    std::uint32_t add(step kind, std::int32_t index = 0) {
        state s;
        s.kind = kind;
        s.index = index;
        states.push_back(s);
        return static_cast<std::uint32_t>(states.size() - 1);
    }
    [[nodiscard]] std::uint32_t here() const { return static_cast<std::uint32_t>(states.size()); }

    // "a|b|c": alt(→2nd) a jump(→end) alt(→3rd) b jump(→end) c. `first` lays what stands
    // before the first branch's own states.
    template <typename Before>
    void alternatives(const node& n, Before first) {
        std::vector<std::uint32_t> jumps;
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            const bool last = i + 1 == n.children.size();
            const std::uint32_t alt = last ? none : add(step::alt);
            if (i == 0) first();
            lay(m_tree.at(n.children[i]));
            if (!last) {
                jumps.push_back(add(step::jump));
                states[alt].alt = here();
            }
        }
        for (const std::uint32_t j : jumps) states[j].alt = here();
    }

    void body(const node& n) {
        if (n.kind == node_kind::alternation)
            alternatives(n, [] {});
        else
            lay(n);
    }

    // A group's body between its marks; a jump after the opening mark skips it (assertions,
    // atomic groups).
    void group(const node& n, std::int32_t index, bool jumps_over, bool backstep = false) {
        add(step::startmark, index);
        const std::uint32_t jump = jumps_over ? add(step::jump) : none;
        if (backstep) add(step::other);
        body(m_tree.at(n.children.front()));
        if (jump != none) states[jump].alt = here();
        add(step::endmark, index);
    }

    void repeat(const node& n) {
        std::uint32_t skip = none;
        if (n.possessive) {
            add(step::startmark, -3);
            skip = add(step::jump);
        }
        const std::uint32_t rep = add(step::repeat);
        states[rep].min = n.min;
        lay(m_tree.at(n.children.front()));
        states[add(step::jump)].alt = rep;
        states[rep].alt = here();
        if (skip != none) {
            states[skip].alt = here();
            add(step::endmark, -3);
        }
    }

    // `\R`, which the matcher reads as "(?-x:(?>\x0D\x0A?|[\x0A-\x0C\x85\x{2028}\x{2029}]))".
    void line_ending() {
        add(step::startmark, 0);
        add(step::startmark, -3);
        const std::uint32_t skip = add(step::jump);
        const std::uint32_t alt = add(step::alt);
        add(step::literal);
        const std::uint32_t rep = add(step::repeat);
        add(step::literal);
        states[add(step::jump)].alt = rep;
        states[rep].alt = here();
        const std::uint32_t jump = add(step::jump);
        states[alt].alt = here();
        add(step::set);
        states[jump].alt = here();
        states[skip].alt = here();
        add(step::endmark, -3);
        add(step::endmark, 0);
    }

    void conditional(const node& n) {
        add(step::startmark, -4);
        const std::uint32_t alt = add(step::alt);
        lay(m_tree.at(n.children[0]));
        lay(m_tree.at(n.children[1]));
        if (n.children.size() > 2) {
            const std::uint32_t jump = add(step::jump);
            states[alt].alt = here();
            lay(m_tree.at(n.children[2]));
            states[jump].alt = here();
        } else {
            states[alt].alt = here();
        }
        add(step::endmark, -4);
    }

    void lay(const node& n) {
        switch (n.kind) {
            case node_kind::sequence:
                for (const std::uint32_t child : n.children) lay(m_tree.at(child));
                return;
            case node_kind::alternation:
                alternatives(n, [] {});
                return;
            case node_kind::capture:
                group(n, n.number, false);
                return;
            case node_kind::non_capture:
            case node_kind::branch_reset:
            case node_kind::option_group:
                group(n, 0, false);
                return;
            case node_kind::atomic:
                group(n, -3, true);
                return;
            case node_kind::lookahead:
                group(n, n.negated ? -2 : -1, true);
                return;
            case node_kind::lookbehind:
                group(n, n.negated ? -2 : -1, true, true);
                return;
            case node_kind::option_setting:
                add(step::startmark, 0);
                add(step::endmark, 0);
                return;
            case node_kind::recursion: {
                add(step::startmark, 0);
                const std::uint32_t r = add(step::recurse);
                states[r].target = n.name.empty() ? n.number : m_tree.number_of(n.name);
                add(step::other);  // the case option restored
                add(step::endmark, 0);
                return;
            }
            case node_kind::conditional:
                conditional(n);
                return;
            case node_kind::quantifier:
                repeat(n);
                return;
            case node_kind::literal:
                add(step::literal);
                return;
            case node_kind::any_char:
                add(step::wild);
                return;
            case node_kind::char_class:
            case node_kind::property:
            case node_kind::set:
                add(step::set);
                return;
            case node_kind::backreference:
                add(step::backref);
                return;
            case node_kind::newline:
                line_ending();
                return;
            case node_kind::line_end:
                add((n.flags & single_line_anchors) ? step::buffer_end : step::end_line);
                return;
            case node_kind::text_end:
                add(step::buffer_end);
                return;
            case node_kind::text_end_newline:
                add(step::soft_buffer_end);
                return;
            case node_kind::word_start:
                add(step::word_start);
                return;
            case node_kind::word_end:
                add(step::word_end);
                return;
            case node_kind::comment:
                return;
            case node_kind::verb:
                if (n.name == "ACCEPT")
                    add(step::accept);
                else if (n.name == "COMMIT" || n.name == "PRUNE" || n.name == "SKIP")
                    add(step::commit);
                else
                    add(step::other);
                return;
            default:
                // Anchors, `\b \B \G \X \K`, conditions: states the walk steps over.
                add(step::other);
                return;
        }
    }

    const tree& m_tree;
};

// Where the walk writes what it learns: nowhere, the whole pattern's start, or an alt's or
// repeat's own start characters. Only whether those were begun steers the walk.
constexpr std::uint32_t no_map = none;
constexpr std::uint32_t main_map = none - 1;

class start_walk {
public:
    start_walk(std::vector<state> states, std::size_t groups, const parser& p, const tree& t)
        : m_states(std::move(states)), m_parser(p), m_tree(t) {
        m_checks.assign(groups + 1, 0);
        std::uint32_t next_id = 0;
        for (state& s : m_states) {
            if (s.kind == step::repeat) s.repeat_id = next_id++;
            if (s.kind == step::recurse) s.alt = target_of(s.target);
        }
    }

    // The matcher's order: the alternations and repeats from the last back, each its first way
    // and then its other, then the whole pattern.
    void run() {
        std::vector<std::uint32_t> choices;
        for (std::uint32_t i = 0; i < m_states.size(); ++i)
            if (m_states[i].kind == step::alt || m_states[i].kind == step::repeat)
                choices.push_back(i);
        for (auto it = choices.rbegin(); it != choices.rend(); ++it) {
            std::fill(m_checks.begin(), m_checks.end(), 0);
            m_bad_repeats = 0;
            walk(*it + 1, *it);
            m_bad_repeats = 0;
            std::fill(m_checks.begin(), m_checks.end(), 0);
            walk(m_states[*it].alt, *it);
        }
        m_bad_repeats = 0;
        std::fill(m_checks.begin(), m_checks.end(), 0);
        walk(0, main_map);
    }

private:
    // The first state that opens group `number`; the recursion's target.
    std::uint32_t target_of(std::int32_t number) const {
        for (std::uint32_t i = 0; i < m_states.size(); ++i)
            if (m_states[i].kind == step::startmark && m_states[i].index == number) return i;
        return none;
    }

    void begin(std::uint32_t map) {
        if (map != no_map && map != main_map) m_states[map].map_started = true;
    }

    [[nodiscard]] bool is_bad_repeat(const state& s) const {
        if (s.kind != step::repeat) return false;
        if (s.repeat_id >= 64) return true;  // out of bits: taken as bad
        return (m_bad_repeats >> s.repeat_id) & 1u;
    }
    void set_bad_repeat(const state& s) {
        if (s.kind != step::repeat || s.repeat_id > 64) return;
        m_bad_repeats |= std::uint64_t{1} << (s.repeat_id & 63);  // 64 wraps, as on x86
    }

    // Steps from `at` until something decides which characters can come first. What the walk
    // notes of recursions entered is forgotten when it returns.
    void walk(std::uint32_t at, std::uint32_t map) {
        const std::vector<unsigned char> saved = m_checks;
        walk_inner(at, map);
        m_checks = saved;
    }

    void walk_inner(std::uint32_t at, std::uint32_t map) {
        int not_last_jump = 1;
        std::uint32_t recursion_start = none;
        std::int32_t recursion_sub = 0;
        std::uint32_t recursion_restart = none;
        while (at != none && at < m_states.size()) {
            const state& s = m_states[at];
            switch (s.kind) {
                case step::literal:
                case step::set:
                case step::wild:
                case step::accept:
                case step::match:
                case step::soft_buffer_end:
                    begin(map);
                    return;
                case step::end_line:
                    begin(map);
                    walk(at + 1, no_map);  // whether it can match nothing: no map
                    return;
                case step::recurse: {
                    recursion_sub = s.target;
                    unsigned char& check = m_checks[static_cast<std::size_t>(recursion_sub)];
                    if (check & 1u) {
                        m_parser.fail(error_kind::endless_recursion, recursion_node(at).char_begin,
                                      recursion_node(at).char_end);
                    } else if (recursion_start == none) {
                        recursion_start = at;
                        recursion_restart = at + 1;
                        check |= 1u;
                        at = s.alt;
                        break;
                    }
                    check |= 1u;
                    begin(map);
                    return;
                }
                case step::backref:
                    begin(map);
                    return;
                case step::word_start:
                case step::word_end:
                    walk(at + 1, map);
                    begin(map);
                    return;
                case step::buffer_end:
                    return;
                case step::jump:
                    at = s.alt;
                    not_last_jump = -1;
                    break;
                case step::alt:
                case step::repeat:
                    if (s.map_started) {
                        begin(map);
                        return;
                    }
                    if (is_bad_repeat(s)) {
                        begin(map);
                        return;
                    }
                    set_bad_repeat(s);
                    walk(at + 1, map);
                    if (s.kind == step::alt || s.min == 0 || not_last_jump == 0) walk(s.alt, map);
                    return;
                case step::endmark:
                    if (s.index < 0) {
                        begin(map);
                        return;
                    }
                    if (recursion_start != none && recursion_sub != 0 && recursion_sub == s.index) {
                        recursion_start = none;
                        at = recursion_restart;
                        break;
                    }
                    if (s.index > 0) {
                        // The end of a group some recursion enters: what follows the first such
                        // recursion may come next.
                        const std::uint32_t call = first_call(s.index);
                        unsigned char& check = m_checks[static_cast<std::size_t>(s.index)];
                        if (call != none && (check & 2u) == 0) {
                            check |= 2u;
                            walk(call + 1, map);
                        }
                    }
                    ++at;
                    break;
                case step::commit:
                    begin(map);
                    ++at;
                    break;
                case step::startmark:
                    at += s.index == -3 ? 2 : 1;
                    break;
                case step::other:
                    ++at;
                    break;
            }
            ++not_last_jump;
        }
    }

    // The first recursion, in the states' order, that enters group `number`.
    std::uint32_t first_call(std::int32_t number) const {
        for (std::uint32_t i = 0; i < m_states.size(); ++i)
            if (m_states[i].kind == step::recurse && m_states[i].alt != none &&
                m_states[m_states[i].alt].index == number)
                return i;
        return none;
    }

    // The recursion node written where recursion state `at` came from, for the error's place.
    span recursion_node(std::uint32_t at) const {
        std::size_t seen = 0;
        for (std::uint32_t i = 0; i < at; ++i)
            if (m_states[i].kind == step::recurse) ++seen;
        for (const node& n : m_tree.nodes)
            if (n.kind == node_kind::recursion && seen-- == 0) return n.where;
        return {};
    }

    std::vector<state> m_states;
    const parser& m_parser;
    const tree& m_tree;
    std::vector<unsigned char> m_checks;
    std::uint64_t m_bad_repeats = 0;
};

}  // namespace

void check_endless_recursion(const parser& p, const tree& t) {
    start_walk walk(layout(t).states, t.group_count, p, t);
    walk.run();
}

}  // namespace kestrune::syntax::detail
