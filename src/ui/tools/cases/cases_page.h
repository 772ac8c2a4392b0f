// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <search/search_options.h>

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace kestrune::ui {

class BackgroundJob;
class CasesModel;
class MainWindow;
class ShownRun;

/// The 测试用例 tab: a table of test cases, each judged live with the pattern and options the
/// window shows (on a worker, superseded at once), failures first with the failing part; the
/// cases are saved to and opened from a cases file.
class CasesPage : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CasesPage)

public:
    explicit CasesPage(ShownRun& run, QWidget* parent = nullptr);
    ~CasesPage() override;

    [[nodiscard]] CasesModel& model() const { return *m_model; }
    /// The table as shown: failures first.
    [[nodiscard]] QTableView* table() const { return m_table; }
    [[nodiscard]] QLabel* summary() const { return m_summary; }

    /// Writes the cases to `path` (through a save file, on a worker); fileDone() tells how.
    void saveTo(const QString& path);
    /// Reads the cases from `path` on a worker; they replace the table only when the whole
    /// file was read. fileDone() tells how.
    void openFrom(const QString& path);

    /// The cases as the session keeps them (a cases file's bytes; empty for none).
    [[nodiscard]] std::string sessionBytes() const;
    /// Takes back the cases the session kept; bytes that do not read are left alone.
    void restoreSessionBytes(const std::string& bytes);

signals:
    /// A check of every case has ended and its verdicts are shown.
    void checked();
    /// A save or an open has ended; `error` is empty when it worked.
    void fileDone(const QString& error);

private:
    void check();
    void showSummary();
    /// Puts failures first again, once no cell is being edited (a re-sort would close it).
    void resort();
    void addCase();
    void removeSelected();
    void chooseSaveFile();
    void chooseOpenFile();
    void fileFinished(const QString& done, const QString& error);

    ShownRun& m_run;
    CasesModel* m_model;
    QSortFilterProxyModel* m_sorted;
    QTableView* m_table;
    QLabel* m_summary;
    QLabel* m_fileStatus;
    BackgroundJob* m_checkJob;
    BackgroundJob* m_fileJob;
    QString m_patternError;  ///< why the shown pattern cannot be checked; empty when it can
    QString m_lastFile;
    QString m_fileFailure;  ///< what a file job that failed says before the reason
    bool m_resortWhenEdited = false;
    /// Cases were added, removed or edited since the last sort: the next verdicts sort again.
    bool m_orderStale = true;
    /// What the check started last judged: a run of the same pattern and options over another
    /// text needs no new check.
    std::string m_checkedPattern;
    search::search_options m_checkedOptions;
    std::shared_ptr<const void> m_checkedCases;
};

/// Puts a CasesPage into `window`'s workbench and its cases into the window's session.
CasesPage* installCasesPage(MainWindow& window);

}  // namespace kestrune::ui
