// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <replace/replace.h>
#include <search/match_lines.h>

#include <QString>
#include <QWidget>
#include <cstddef>

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace kestrune::ui {

class BackgroundJob;
class MainWindow;
class ResultMarks;
class ShownRun;
class TextView;

/// The workbench's 替换 tab: a replacement format over the matches of the run shown, the
/// text after the replacement in a read-only view with the replaced parts marked, and ways to
/// take the result away (copy, save, put it into the text box). The result is made on a worker
/// from the run's own matches each time the run, the format or the toggle changes. A match
/// picked in the list shows its replacement, and the result scrolls with the text box.
class ReplacePage : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReplacePage)

public:
    ReplacePage(ShownRun& run, TextView& textBox, QWidget* parent = nullptr);
    ~ReplacePage() override;

    [[nodiscard]] QLineEdit* formatBox() const { return m_format; }
    /// 全部 (index 0) or 仅第一处 (index 1).
    [[nodiscard]] QComboBox* scopeBox() const { return m_scope; }
    [[nodiscard]] QLabel* errorLine() const { return m_error; }
    [[nodiscard]] QLabel* countLine() const { return m_count; }
    [[nodiscard]] TextView* resultView() const { return m_result; }
    /// The match whose replacement is shown as picked, or -1.
    [[nodiscard]] int pickedReplacement() const;
    /// True while a result is being made.
    [[nodiscard]] bool busy() const;

    /// Writes the result to `path` on a worker; the file appears only when whole.
    void saveTo(const QString& path);

signals:
    /// A new result (or none) is shown.
    void resultShown();
    /// A save ended: `error` is empty when the file was written whole.
    void saveEnded(const QString& error);
    /// The result is on the clipboard.
    void copied();

private:
    void recompute();
    void showNothing(const QString& count);
    /// Drops the result shown, its marks and what takes it away.
    void dropResult();
    void showPick(int match);
    void showCount();
    void copyResult();
    void chooseSaveFile();
    void applyResult();

    ShownRun& m_run;
    TextView& m_textBox;
    QLineEdit* m_format = nullptr;
    QComboBox* m_scope = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_count = nullptr;
    TextView* m_result = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_apply = nullptr;
    BackgroundJob* m_job = nullptr;
    BackgroundJob* m_saveJob = nullptr;
    BackgroundJob* m_copyJob = nullptr;
    ResultMarks* m_marks = nullptr;  ///< what the result shown was made from, and its marks
    std::size_t m_replacements = 0;  ///< in the result shown
};

/// Puts a replace page for `window`'s run and text box into its workbench's 替换 tab.
ReplacePage* installReplacePage(MainWindow& window);

}  // namespace kestrune::ui
