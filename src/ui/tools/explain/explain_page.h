// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune::ui {

class PatternReader;

/// The 解释 tab: the pattern's explanation as an indented tree, one line a node. The caret in
/// the pattern box picks the line of its node; picking a line selects its part of the pattern.
class ExplainPage : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExplainPage)

public:
    /// Lines beyond this many are summed up in one last line.
    static constexpr int max_lines = 5000;

    explicit ExplainPage(PatternReader& reader, QWidget* parent = nullptr);

    [[nodiscard]] QTreeWidget* lineView() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showReading();
    void followCaret(std::uint32_t character);
    void linePicked(QTreeWidgetItem* item);

    PatternReader& m_reader;
    QTreeWidget* m_view;
    std::vector<QTreeWidgetItem*> m_items;  ///< by line of the reading shown
    bool m_stale = false;                   ///< a reading came while the page was hidden
};

}  // namespace kestrune::ui
