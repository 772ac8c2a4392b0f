// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <atomic>
#include <cstddef>
#include <memory>

#include "match_order.h"

class QAbstractItemView;
class QLabel;
class QLineEdit;

namespace kestrune::ui {

class BackgroundJob;
class MatchNavigation;
class MatchTableModel;
class MatchTableView;
class ShownRun;

/// The workbench's match table with its filter box: the matches of the run shown, sortable by
/// any column (a click on its header), filtered by a text their match or a group holds. A sort
/// or filter of a long list runs on a worker and gives way to a new run or a new sort at once.
/// A pick follows the match list's: a row picked here is reported as the match it shows, and the
/// match picked in the list (by F3, a click, a new run) is the row marked here. The table and the
/// list are two views of one model.
class MatchTable : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MatchTable)

public:
    /// Lists longer than this are sorted and filtered on a worker.
    static constexpr std::size_t default_inline_rows = 20000;

    /// Shows the runs of `run` through `model`, the model `list` (the match list) views too, and
    /// follows the list's pick.
    MatchTable(ShownRun& run, MatchTableModel& model, QAbstractItemView* list,
               QWidget* parent = nullptr);
    ~MatchTable() override;

    [[nodiscard]] MatchTableModel& model() const { return *m_model; }
    [[nodiscard]] MatchTableView* view() const { return m_view; }
    /// Picking rows from the keyboard; its step() goes through the rows as they are shown.
    [[nodiscard]] MatchNavigation& navigation() const { return *m_navigation; }
    [[nodiscard]] QLineEdit* filterBox() const { return m_filter; }
    /// "显示 N / M 处匹配" and what the table is busy with.
    [[nodiscard]] QLabel* countLabel() const { return m_count; }

    /// Orders the rows by `column`, as a click on its header does.
    void sortBy(int column, Qt::SortOrder order);
    [[nodiscard]] const table_order& order() const { return m_order; }
    /// True while a sort or filter runs on a worker; the rows are those of the last order.
    [[nodiscard]] bool ordering() const;
    /// Sorts and filters lists up to `rows` long on the window's thread (tests use 0).
    void setInlineRows(std::size_t rows) { m_inlineRows = rows; }
    /// Sorts and filters the workers have ended, done or stopped, each counted once its result
    /// has been shown or dropped as stale.
    [[nodiscard]] std::size_t ordersEnded() const { return m_ended->load(); }

signals:
    /// The user picked match `match` (from 0); `focusText` as MatchNavigation::picked.
    void picked(int match, bool focusText);
    /// The rows now follow the order asked for last.
    void ordered();

private:
    void showRun();
    void reorder();
    void applyOrder(const search::match_lines& lines, std::shared_ptr<const row_order> order);
    /// Marks the row of the match picked in the list, or none.
    void followList();
    void pickRow(int row, bool focusText);
    void updateCount(const QString& busy = {});
    /// What a sort or filter running on the worker is called on the count line.
    [[nodiscard]] QString busyText() const;

    ShownRun& m_run;
    QAbstractItemView* m_list;
    MatchTableModel* m_model;
    MatchTableView* m_view;
    MatchNavigation* m_navigation;
    QLineEdit* m_filter;
    QLabel* m_count;
    BackgroundJob* m_job;
    table_order m_order;
    std::size_t m_inlineRows = default_inline_rows;
    std::shared_ptr<std::atomic<std::size_t>> m_ended =
        std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace kestrune::ui
