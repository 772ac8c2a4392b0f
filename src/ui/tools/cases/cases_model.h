// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cases/evaluate.h>
#include <cases/test_case.h>

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace kestrune::ui {

/// The test cases in the user's order, each with its verdict from the last check. The cases are
/// held as one shared, immutable list, so that a check on the worker reads them without a copy;
/// an edit puts a new list in place.
class CasesModel : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CasesModel)

public:
    enum Column { Verdict, Text, Expectation, Group, Expected, Found, ColumnCount };
    /// Sorts failures first, then cases not yet checked, then passes; each in the user's order.
    static constexpr int RankRole = Qt::UserRole + 1;

    using List = std::shared_ptr<const std::vector<cases::test_case>>;

    explicit CasesModel(QObject* parent = nullptr);

    [[nodiscard]] const List& cases() const { return m_cases; }
    /// Puts `list` in place of every case; verdicts are cleared.
    void setCases(std::vector<cases::test_case> list);
    /// Adds `one` at the end, returning its row.
    int addCase(cases::test_case one);
    /// Removes the cases at `rows` (source rows, any order).
    void removeCases(std::vector<int> rows);

    /// Shows the verdicts of a check of `checked`; ignored when the cases changed since. True
    /// when a case's rank changed (failures first must be sorted again).
    bool setResults(const List& checked, cases::evaluation judged);
    /// Forgets every verdict (the pattern is empty or does not compile).
    void clearResults();
    [[nodiscard]] const std::vector<cases::case_result>& results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    /// The user changed the cases: they must be checked again.
    void casesEdited();

private:
    [[nodiscard]] const cases::case_result* resultAt(int row) const;
    /// Tells the views that the verdicts changed: only the columns that show them, since a view
    /// puts a changed cell's data back into its open editor (and would wipe what is typed).
    void verdictsChanged();

    List m_cases;
    std::vector<cases::case_result> m_results;  ///< one per case of m_cases, or none
};

}  // namespace kestrune::ui
