// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPoint;

namespace kestrune::ui {

/// The pattern box's context menu: the box's own edit items, then "恢复上次的会话" and the
/// patterns used lately. Keeps that history: a pattern that compiled enters it once the user
/// moves on from it (the box loses the focus, or the window closes), so typing "abc" leaves
/// "abc" in it, not "a" and "ab" as well.
class PatternBoxMenu : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatternBoxMenu)

public:
    /// `restoreAction` stands in the menu as it is (enabled or not); owned by the caller.
    PatternBoxMenu(QPlainTextEdit* box, QAction* restoreAction, QObject* parent = nullptr);

    /// Patterns that compiled, newest first.
    [[nodiscard]] const std::vector<std::string>& history() const { return m_history; }
    void setHistory(std::vector<std::string> history) { m_history = std::move(history); }

    /// `pattern` compiled and stands in the box.
    void patternCompiled(const std::string& pattern) { m_candidate = pattern; }
    /// Puts the pattern that compiled last into the history now.
    void commitCandidate();

    /// The menu as a right click shows it.
    [[nodiscard]] std::unique_ptr<QMenu> buildMenu();

    static constexpr std::u16string_view historyMenuTitle = u"最近的表达式";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const QPoint& position);
    void usePattern(const std::string& pattern);

    QPlainTextEdit* m_box;
    QAction* m_restoreAction;
    std::vector<std::string> m_history;
    std::string m_candidate;
};

}  // namespace kestrune::ui
