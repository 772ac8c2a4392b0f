// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

class StandardDialogs final : public WindowDialogs {
public:
    // Returns empty when the dialog is cancelled or nothing was chosen; otherwise the first chosen
    // file.
    QString chooseTextFile(QWidget* parent, const QString& proposed) override {
        const auto dialog = makeOpenTextFileDialog(parent, proposed);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
        return dialog->selectedFiles().constFirst();
    }

    void showInformation(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
        // Plain text format makes caption and text show as given, with no rich-text
        // interpretation.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void showError(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
        // Same as showInformation but with the warning icon.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
};

}  // namespace

std::unique_ptr<WindowDialogs> makeStandardDialogs() {
    return std::make_unique<StandardDialogs>();
}

std::unique_ptr<QFileDialog> makeOpenTextFileDialog(QWidget* parent, const QString& proposed) {
    auto dialog = std::make_unique<QFileDialog>(parent, u"打开文本文件（All text files）"_s);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only a single existing file can be chosen.
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The description is the whole visible name; the pattern in ASCII brackets is hidden.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(u"文本文件（*.txt） (*.txt)"_s);
    // A directory opens the dialog inside it. Anything else opens its folder with its name
    // preselected, so "/a/b/c.txt" opens /a/b with c.txt selected.
    const QFileInfo place(proposed);
    if (place.isDir()) {
        dialog->setDirectory(place.absoluteFilePath());
    } else {
        dialog->setDirectory(place.absolutePath());
        dialog->selectFile(place.fileName());
    }
    return dialog;
}

}  // namespace kestrune::ui
