// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/run/search_request.h>

#include <QObject>
#include <string>

namespace kestrune::ui {

/// The run the window shows, held once: the outcome whose matches the list, the marks and the
/// status line show, with the pattern and options it was run with. Views that show something of
/// a run (the match table, the workbench's tools) subscribe to shown() instead of being called
/// from the window.
class ShownRun : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShownRun)

public:
    explicit ShownRun(QObject* parent = nullptr) : QObject(parent) {}

    /// The outcome shown last; its lines are the list's. A compile error's outcome keeps the
    /// lines of the run before (the list keeps them, dimmed).
    [[nodiscard]] const search::search_outcome& outcome() const { return m_outcome; }
    /// The pattern and options of the outcome shown last.
    [[nodiscard]] const std::string& pattern() const { return m_pattern; }
    [[nodiscard]] const search::search_options& options() const { return m_options; }

    /// Shows `outcome`, the answer to a run of `pattern` with `options`; no match is picked.
    void show(const search::search_outcome& outcome, const std::string& pattern,
              const search::search_options& options);

    /// The match of the outcome shown that the user picked last (from 0), or -1.
    [[nodiscard]] int pickedMatch() const { return m_picked; }
    /// The user picked match `match` of the outcome shown (list, table, F3); -1: none now.
    void pick(int match);

signals:
    /// A new outcome is shown.
    void shown();
    /// The user picked match `match` (from 0), or the pick was dropped (-1).
    void picked(int match);

private:
    search::search_outcome m_outcome;
    std::string m_pattern;
    search::search_options m_options;
    int m_picked = -1;
};

}  // namespace kestrune::ui
