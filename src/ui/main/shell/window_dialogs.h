// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace kestrune::ui {

/// The modal windows the main window opens. Tests replace them so that nothing waits for a user.
class WindowDialogs {
public:
    WindowDialogs() = default;
    virtual ~WindowDialogs() = default;
    Q_DISABLE_COPY_MOVE(WindowDialogs)

    /// Asks for an existing text file, proposing `proposed` (a file or a folder). Returns its
    /// full path, or the empty text when the user cancelled.
    virtual QString chooseTextFile(QWidget* parent, const QString& proposed) = 0;
    /// A box with an information icon and one OK button.
    virtual void showInformation(QWidget* parent, const QString& caption, const QString& text) = 0;
    /// A box that reports a failure, with one OK button.
    virtual void showError(QWidget* parent, const QString& caption, const QString& text) = 0;
    /// A question with Yes and No, No the default. Returns true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    /// Asks where to export the matches to, proposing `proposed`: a CSV or a JSON Lines file.
    /// Returns its full path, or the empty text when the user cancelled.
    virtual QString chooseExportFile(QWidget* parent, const QString& proposed);
};

/// The dialogs of the toolkit.
std::unique_ptr<WindowDialogs> makeStandardDialogs();

/// The open-file dialog, set up but not shown: its title, its filter for .txt files (chosen)
/// and one for every file, an existing file to choose, starting at `proposed`.
std::unique_ptr<QFileDialog> makeOpenTextFileDialog(QWidget* parent, const QString& proposed);

}  // namespace kestrune::ui
