// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

/// Widens the box so that lines up to a sensible width show unbroken, as the licence notice
/// is laid out; longer lines still wrap.
void keepLinesWhole(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(u"qt_msgbox_label"_s);
    if (!label) return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    label->setMinimumWidth(std::min(widest + metrics.averageCharWidth(), 640));
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    keepLinesWhole(box, text);
    box.exec();
}

class StandardDialogs final : public WindowDialogs {
public:
    QString chooseTextFile(QWidget* parent, const QString& proposed) override {
        const auto dialog = makeOpenTextFileDialog(parent, proposed);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
        return dialog->selectedFiles().constFirst();
    }

    void showInformation(QWidget* parent, const QString& caption, const QString& text) override {
        showBox(parent, QMessageBox::Information, caption, text);
    }

    void showError(QWidget* parent, const QString& caption, const QString& text) override {
        showBox(parent, QMessageBox::Warning, caption, text);
    }

    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        keepLinesWhole(box, text);
        return box.exec() == QMessageBox::Yes;
    }
};

}  // namespace

std::unique_ptr<WindowDialogs> makeStandardDialogs() {
    return std::make_unique<StandardDialogs>();
}

std::unique_ptr<QFileDialog> makeOpenTextFileDialog(QWidget* parent, const QString& proposed) {
    auto dialog = std::make_unique<QFileDialog>(parent, u"打开文本文件（All text files）"_s);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The description is the whole visible name; the pattern in ASCII brackets is hidden.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // The text-file filter first and chosen; then every file, for .log, .csv and the like.
    dialog->setNameFilters({u"文本文件（*.txt） (*.txt)"_s, u"所有文件 (*)"_s});
    dialog->selectNameFilter(u"文本文件（*.txt） (*.txt)"_s);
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
