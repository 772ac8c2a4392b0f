// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <syntax/tree.h>

#include <boost/regex/icu.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "class_table_traits.h"
#include "layers/ascii_bytes/ascii_bytes.h"
#include "layers/dfa/dfa_program.h"
#include "layers/prefilter/literal_finder.h"
#include "layers/prefilter/prefilter.h"
#include "layers/shape/shape_matcher.h"
#include "made_on_first_use.h"

namespace kestrune::search::detail {

/// What compiling a pattern made: Boost's regex, and what each faster layer reads of the pattern.
/// The parts only some searches read are made on first use: a run over an empty text, or one
/// answered by an earlier layer, does not pay for them.
struct compiled_pattern {
    /// The pattern as code points followed by a 0 that is not part of it (Boost's parser may
    /// look one past the end), and Boost's options for it.
    std::vector<UChar32> points;
    boost::regex_constants::syntax_option_type flags{};
    /// Its syntax tree, when the parser reads it; the layers past the shape layer are made from
    /// it, and only when the shape layer does not take the pattern.
    std::optional<syntax::tree> tree;

    boost::u32regex regex;
    std::shared_ptr<const std::vector<std::string>> group_names;
    /// Set when the pattern has a shape the shape layer finds without Boost.
    std::optional<shape_matcher> shape;
    /// Set when the pattern means the same over bytes as over code points on an ASCII text.
    [[nodiscard]] const std::optional<ascii_regex>& ascii() const;
    /// Set when Boost skips a run with one jump over code points it can index (`.*`): over
    /// UTF-8 it steps through the run, and for other patterns the copy gains nothing.
    bool gains_from_utf32 = false;
    /// Set when every match holds a literal the prefilter layer finds before Boost runs.
    std::optional<prefilter_plan> prefilter;
    /// Set when the prefilter looks for a set of texts from the syntax tree, not one character.
    std::optional<literal_finder> prefilter_texts;
    /// The literals every match holds (from the syntax tree): where one never occurs there is
    /// no match, and the prefilter layer makes no attempt where they do not follow.
    std::vector<literal_finder> required;
    /// Set when the pattern is one the automata of the dfa layer read exactly.
    [[nodiscard]] const std::optional<dfa_program>& dfa() const;
    /// The same pattern with the class checks read from a table: what the plain and UTF-32
    /// layers run (the other layers take Boost's own traits, as `regex`).
    [[nodiscard]] const engine_regex& matcher() const;

private:
    made_on_first_use<std::optional<ascii_regex>> m_ascii;
    made_on_first_use<std::optional<dfa_program>> m_dfa;
    made_on_first_use<engine_regex> m_matcher;
};

}  // namespace kestrune::search::detail
