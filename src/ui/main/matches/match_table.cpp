// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_table.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "background_job.h"
#include "match_navigation.h"
#include "match_table_model.h"
#include "match_table_view.h"
#include "shown_run.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

MatchTable::MatchTable(ShownRun& run, MatchTableModel& model, QAbstractItemView* list,
                       QWidget* parent)
    : QWidget(parent), m_run(run), m_list(list), m_model(&model) {
    setObjectName(u"匹配表"_s);
    m_view = new MatchTableView(this);
    m_view->setModel(m_model);
    // Made without a window, so this navigation owns no F3 shortcuts; it only watches the table's
    // keys and reports its picks.
    m_navigation = new MatchNavigation(m_view, nullptr);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"匹配筛选框"_s);
    m_filter->setPlaceholderText(u"筛选：匹配文本或任一组中含有的文字（区分大小写）"_s);
    m_filter->setClearButtonEnabled(true);
    m_count = new QLabel(this);
    m_count->setObjectName(u"匹配计数"_s);
    m_job = new BackgroundJob(this);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_count);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(filterRow);
    layout->addWidget(m_view, 1);

    connect(&m_run, &ShownRun::shown, this, &MatchTable::showRun);
    // New lines, whoever set them, are ordered as the table is (this stops the order being
    // worked out for the lines shown before).
    connect(m_model, &MatchTableModel::linesChanged, this, &MatchTable::reorder);
    // Every edit of the filter restarts the ordering; toStdString gives the UTF-8 bytes the filter
    // is matched as.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_order.filter = text.toStdString();
        reorder();
    });
    connect(m_view->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                // The header section is used as the table_column as it stands, since the model's
                // columns follow that enum.
                m_order.column = column;
                m_order.descending = order == Qt::DescendingOrder;
                reorder();
            });
    connect(m_job, &BackgroundJob::progressed, this, [this](std::size_t done, std::size_t total) {
        // Percent is capped at 99 so the line never shows done before the rows are applied: done 3
        // of total 8 gives 37, and a zero total gives 0.
        const std::size_t percent = total == 0 ? 0 : std::min<std::size_t>(99, done * 100 / total);
        updateCount(busyText() + u"已完成 %1%"_s.arg(percent));
    });
    // The order shown stays; the count line says why the new one is not.
    connect(m_job, &BackgroundJob::failed, this, [this](const QString& what) {
        // Number order ascending reaches the worker only with a filter set, since without one the
        // order is identity and is applied at once; so that failure is called a filter's.
        const bool filtering = m_order.column == number_column && !m_order.descending;
        updateCount((filtering ? u"筛选失败：%1"_s : u"排序失败：%1"_s).arg(what));
    });
    connect(m_navigation, &MatchNavigation::picked, this, &MatchTable::pickRow);
    connect(m_view, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { pickRow(index.row(), true); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MatchTable::followList);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MatchTable::followList);
    // showRun may set new lines, whose linesChanged starts a reorder; the count is then set for
    // the state shown.
    showRun();
    updateCount();
}

MatchTable::~MatchTable() = default;

void MatchTable::sortBy(int column, Qt::SortOrder order) {
    m_view->header()->setSortIndicator(column, order);
}

bool MatchTable::ordering() const {
    return m_job->running();
}

void MatchTable::showRun() {
    const search::match_lines& lines = m_run.outcome().lines;
    // Lines of the same run keep the model and its current order rather than resetting both.
    if (!sameRun(lines, m_model->lines())) m_model->setLines(lines);
    m_model->setDimmed(m_run.outcome().keeps_list());
}

void MatchTable::reorder() {
    m_job->stop();
    const search::match_lines lines = m_model->lines();
    // No stop token is given here, so order_rows cannot return nullopt and the dereference holds.
    if (m_order.identity() || lines.size() <= m_inlineRows) {
        applyOrder(lines, *order_rows(lines, m_order));
        return;
    }
    updateCount(busyText());
    // The finish runs on the window's thread, and only for the job started last.
    m_job->start([this, lines, order = m_order, ended = m_ended](std::stop_token stop,
                                                                 JobProgress& progress) {
        // Counted once the finish is gone: run, dropped as stale, or never posted.
        auto counted = std::shared_ptr<void>(nullptr, [ended](void*) { ended->fetch_add(1); });
        // Nullopt when stopped: finish stays empty, and counted is released when this lambda
        // returns, so the job still counts as ended.
        std::optional<std::shared_ptr<const row_order>> rows =
            order_rows(lines, order, stop, &progress);
        BackgroundJob::Finish finish;
        if (rows)
            finish = [this, lines, rows = std::move(*rows), counted = std::move(counted)] {
                applyOrder(lines, rows);
            };
        return finish;
    });
}

void MatchTable::applyOrder(const search::match_lines& lines,
                            std::shared_ptr<const row_order> order) {
    // A result for lines no longer in the model is dropped, with no ordered signal and no count
    // update.
    if (!m_model->setOrder(lines, std::move(order))) return;
    // A new order moves the list's pick to another row or filters it out, so the mark is placed
    // again.
    followList();
    updateCount();
    emit ordered();
}

void MatchTable::followList() {
    const QModelIndex current = m_list->currentIndex();
    // -1 when the list has no selected current match or the table's order leaves that match out.
    const int row = current.isValid() && m_list->selectionModel()->isSelected(current)
                        ? m_model->rowOf(static_cast<std::size_t>(current.row()))
                        : -1;
    if (row < 0) {
        m_view->selectionModel()->clear();
        return;
    }
    const QModelIndex mine = m_view->currentIndex();
    // Already marked: selecting again would only scroll the table back to it.
    if (mine.isValid() && mine.row() == row && m_view->selectionModel()->isSelected(mine)) return;
    m_navigation->select(row);
}

void MatchTable::pickRow(int row, bool focusText) {
    if (row < 0 || row >= m_model->rowCount()) return;
    // The table row is turned into the match number through the model's order.
    emit picked(static_cast<int>(m_model->matchAt(row)), focusText);
}

QString MatchTable::busyText() const {
    return m_order.column == number_column && !m_order.descending ? u"正在筛选…"_s : u"正在排序…"_s;
}

void MatchTable::updateCount(const QString& busy) {
    const auto all = static_cast<qulonglong>(m_model->matchCount());
    const auto shown = static_cast<qulonglong>(m_model->rowCount());
    // With no filter every match is shown, so only the total is given.
    QString text = m_order.filter.empty() ? u"共 %1 处匹配"_s.arg(all)
                                          : u"显示 %1 / %2 处匹配"_s.arg(shown).arg(all);
    if (!busy.isEmpty()) text += u" · "_s + busy;
    m_count->setText(text);
}

}  // namespace kestrune::ui
