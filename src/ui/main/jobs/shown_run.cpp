// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shown_run.h"

namespace kestrune::ui {

void ShownRun::show(const search::search_outcome& outcome, const std::string& pattern,
                    const search::search_options& options) {
    // Saved before the assignment, so an outcome that keeps the list can take back the lines of
    // the run shown before.
    const search::match_lines kept = m_outcome.lines;
    m_outcome = outcome;
    if (outcome.keeps_list()) m_outcome.lines = kept;
    m_pattern = pattern;
    m_options = options;
    // The pick is reset without emitting picked(); views hear of the reset only through shown().
    m_picked = -1;
    emit shown();
}

void ShownRun::pick(int match) {
    m_picked = match;
    emit picked(match);
}

}  // namespace kestrune::ui
