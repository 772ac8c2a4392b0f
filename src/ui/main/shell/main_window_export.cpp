// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// What the list menu's items after "复制" do: copy every match, copy them as a table, export.
// Each runs on the export runner's worker; one at a time.
#include <export/match_table.h>
#include <presenter/match_details.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "export_runner.h"
#include "list_menu.h"
#include "main_window.h"
#include "match_list_model.h"
#include "window_dialogs.h"
#include "window_search_view.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

// Each match's real text, one a line; built off the window's thread, as millions of matches
// make a text of many megabytes.
void MainWindow::copyAllMatches() {
    if (m_model->lines().size() == 0) return;
    m_exportRunner->startCopy(m_model->lines(), std::nullopt);
}

void MainWindow::copyMatchTable() {
    if (m_model->lines().size() == 0) return;
    m_exportRunner->startCopy(m_model->lines(), exporting::table_format::tsv);
}

void MainWindow::copyFinished(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    m_view->showNote(presenter::copy_done_text(m_exportRunner->rows()));
}

// A file named .jsonl gets JSON Lines; any other gets CSV.
void MainWindow::exportMatches() {
    const search::match_lines& lines = m_model->lines();
    if (lines.size() == 0 || m_exportRunner->running()) return;
    const QString proposed =
        m_lastExport.isEmpty() ? QDir::home().filePath(u"matches.csv"_s) : m_lastExport;
    const QString path = m_dialogs->chooseExportFile(this, proposed);
    if (path.isEmpty()) return;
    m_lastExport = path;
    const bool jsonLines = QFileInfo(path).suffix().compare(u"jsonl"_s, Qt::CaseInsensitive) == 0;
    m_exportRunner->start(
        lines, path, jsonLines ? exporting::table_format::jsonl : exporting::table_format::csv);
}

void MainWindow::exportFinished(const QString& path, const QString& error) {
    if (error.isEmpty()) {
        m_view->showNote(presenter::export_done_text(m_exportRunner->rows()));
        return;
    }
    m_view->showNote({});
    m_dialogs->showError(this, QStringView(export_caption).toString(),
                         u"无法写入文件“%1”：%2。"_s.arg(QDir::toNativeSeparators(path), error));
}

}  // namespace kestrune::ui
