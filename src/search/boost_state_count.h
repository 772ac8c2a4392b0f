// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <boost/regex/icu.hpp>
#include <boost/version.hpp>

#include "checked_text_iterator.h"
#include "class_table_traits.h"

// This specialises a private member of Boost.Regex's matcher, as Boost 1.81 declares it and
// sizes its guard with it. Another Boost may size the guard elsewhere, or not at all: read its
// perl_matcher against this file and run tests/search/boost_state_count_test.cpp before
// allowing it here.
#if BOOST_VERSION != 108100
#error \
    "boost_state_count.h specialises Boost.Regex 1.81's private perl_matcher; check it against this Boost"
#endif

// Over a random-access iterator Boost sizes its guard by the text (fewer states allowed on a short
// text, more on a long one) where over a bidirectional one, such as UTF-8, it allows every search
// 100 million states. The checked pointers (the byte layer's text, the UTF-32 copy) keep the
// UTF-8 guard, so that a search gives up exactly where the plain path would.
namespace boost::BOOST_REGEX_DETAIL_NS {
template <>
inline void
perl_matcher<kestrune::search::detail::checked_pointer<char>,
             std::allocator<sub_match<kestrune::search::detail::checked_pointer<char>>>,
             cpp_regex_traits<char>>::estimate_max_state_count(std::random_access_iterator_tag*) {
    max_state_count = BOOST_REGEX_MAX_STATE_COUNT;
}
template <>
inline void
perl_matcher<kestrune::search::detail::checked_pointer<UChar32>,
             std::allocator<sub_match<kestrune::search::detail::checked_pointer<UChar32>>>,
             icu_regex_traits>::estimate_max_state_count(std::random_access_iterator_tag*) {
    max_state_count = BOOST_REGEX_MAX_STATE_COUNT;
}
template <>
inline void
perl_matcher<kestrune::search::detail::checked_pointer<UChar32>,
             std::allocator<sub_match<kestrune::search::detail::checked_pointer<UChar32>>>,
             kestrune::search::detail::class_table_traits>::
    estimate_max_state_count(std::random_access_iterator_tag*) {
    max_state_count = BOOST_REGEX_MAX_STATE_COUNT;
}
}  // namespace boost::BOOST_REGEX_DETAIL_NS
