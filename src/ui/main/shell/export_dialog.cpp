// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog of "导出匹配…": the file type chosen decides the format.
#include <QFileDialog>

#include "window_dialogs.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

// Returns an empty string when the dialog is cancelled or no file is selected. The starting filter
// and default suffix follow the proposed name: a name ending in ".jsonl" starts on JSON Lines, and
// any other name starts on CSV.
QString WindowDialogs::chooseExportFile(QWidget* parent, const QString& proposed) {
    const QString csv = u"CSV 表格 (*.csv)"_s;
    const QString jsonLines = u"JSON Lines (*.jsonl)"_s;
    QFileDialog dialog(parent, u"导出匹配"_s, proposed, csv + u";;"_s + jsonLines);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const bool json = proposed.endsWith(u".jsonl"_s);
    dialog.selectNameFilter(json ? jsonLines : csv);
    dialog.setDefaultSuffix(json ? u"jsonl"_s : u"csv"_s);
    // Switching the filter also switches the default suffix, so a name typed without an extension
    // gets the chosen type's suffix. Capturing the dialog by reference holds because the
    // connection lives on the dialog itself.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, jsonLines](const QString& filter) {
                         dialog.setDefaultSuffix(filter == jsonLines ? u"jsonl"_s : u"csv"_s);
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace kestrune::ui
