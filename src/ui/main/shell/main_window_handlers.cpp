// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// What the match list, the list menu, the open-file button and the two information buttons do.
#include <presenter/match_details.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>
#include <utility>

#include "export_runner.h"
#include "file_loader.h"
#include "info_texts.h"
#include "main_window.h"
#include "match_highlighter.h"
#include "match_list_model.h"
#include "match_navigation.h"
#include "match_table_model.h"
#include "shown_run.h"
#include "text_view.h"
#include "window_dialogs.h"
#include "window_search_view.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

QString fileName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

/// What the status line adds about a file that was not plain UTF-8 or was cut.
QString fileNote(const files::decoded_text& decoded) {
    QStringList parts;
    if (decoded.encoding != "UTF-8" || decoded.detected) {
        parts << u"文件编码：%1%2"_s.arg(QString::fromStdString(decoded.encoding),
                                         decoded.detected ? u"（自动识别）"_s : QString());
    }
    if (decoded.cut) parts << u"文件在第 %1 行截断"_s.arg(decoded.cut->line);
    return parts.join(u"，"_s);
}

QString cutMessage(const QString& path, const files::text_cut& cut) {
    const QString character = cut.character == '\0' ? u"NUL"_s : u"0x1A"_s;
    return u"文件“%1”在第 %2 行（第 %3 字节）处有一个 %4 字符，只载入了它之前的文本；"
           u"其后的 %5 字节没有载入。"_s.arg(fileName(path))
               .arg(cut.line)
               .arg(cut.byte_offset + 1)  // counted from 1, as people count
               .arg(character)
               .arg(cut.bytes_left_out);
}

}  // namespace

// A click (or Enter) on a line picks its match and moves the focus to the text box.
void MainWindow::showMatch(const QModelIndex& index) {
    if (!index.isValid()) {
        m_controls.textBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    pickMatch(index.row(), true);
}

// Selects exactly the picked match: its own place in the text it was found in.
void MainWindow::pickMatch(int row, bool focusText) {
    TextView* textBox = m_controls.textBox;
    if (focusText) textBox->setFocus(Qt::OtherFocusReason);
    m_navigation->select(row);
    const search::match_lines& lines = m_highlighter->lines();
    const auto i = static_cast<std::size_t>(row);
    if (row < 0 || i >= lines.size() || !lines.whole(i).matched()) return;
    if (!listDescribesText()) return forgetPickedMatch();
    // The lines hold the text box's text (checked above): their byte places are its places.
    const auto start = static_cast<std::size_t>(lines.whole(i).offset);
    textBox->setSelection(start, start + static_cast<std::size_t>(lines.whole(i).length));
    m_highlighter->setPicked(row);
    m_shownRun->pick(row);
    m_view->showNote(presenter::pick_text(i, lines.size(),
                                          m_highlighter->textIndex().line_column_of(
                                              static_cast<std::size_t>(lines.whole(i).offset))));
}

// New lines in the list: their matches are marked in the text box when it still holds the text
// they were found in.
void MainWindow::showNewLines() {
    const search::match_lines& lines = m_model->lines();
    m_highlighter->setLines(lines, lines.size() > 0 && holdsText(lines.text()));
}

// The right press on the list or the table marks the line under the pointer; the menu then
// copies the match it shows.
void MainWindow::openListMenu(QAbstractItemView* view, const QPoint& viewportPosition) {
    const QModelIndex index = view->indexAt(viewportPosition);
    m_menuRow = index.isValid() ? index.data(match_number_role).toInt() : -1;
    // A run may replace the list while the menu is open: the menu copies the line clicked.
    m_menuLines = m_model->lines();
    if (index.isValid()) view->setCurrentIndex(index);
    m_copyAction->setEnabled(m_menuRow >= 0);
    // One copy or export at a time.
    const bool free = m_model->rowCount() > 0 && !m_exportRunner->running();
    m_copyAllAction->setEnabled(free);
    m_copyTableAction->setEnabled(free);
    m_exportAction->setEnabled(free);
    m_listMenu->popup(view->viewport()->mapToGlobal(viewportPosition) + QPoint(3, 3));
}

void MainWindow::copyMatchLine() {
    if (m_menuRow < 0 || static_cast<std::size_t>(m_menuRow) >= m_menuLines.size()) return;
    const std::string_view line = m_menuLines.line(static_cast<std::size_t>(m_menuRow));
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

bool MainWindow::loadingFile() const {
    return m_fileLoader->busy();
}

// The file is read and decoded on a worker; the text box changes only once that succeeded
// and, for a file that looks binary, the user said so.
void MainWindow::loadTextFile() {
    const QString proposed = m_lastFile.isEmpty() ? QDir::homePath() : m_lastFile;
    const QString path = m_dialogs->chooseTextFile(this, proposed);
    if (path.isEmpty()) {
        instantRun();
        return;
    }
    loadFile(path);
}

// A file chosen in the dialog or dropped on the text box.
void MainWindow::loadFile(const QString& path) {
    m_lastFile = path;
    m_restoringFile = false;
    m_fileLoader->read(path);
}

void MainWindow::fileDecoded(const QString& path, const files::decoded_text& decoded) {
    if (m_restoringFile) {
        // The last session's file was taken once already: it goes back in without asking, and
        // the user hears of its encoding and cut as when it was opened.
        m_cutMessage = decoded.cut ? cutMessage(path, *decoded.cut) : QString();
        m_loadingPath = path;
        m_view->setFileNote(fileNote(decoded));
        m_fileLoader->insert();
        return;
    }
    if (decoded.looks_binary &&
        !m_dialogs->askYesNo(
            this, u"打开文本文件"_s,
            u"文件“%1”看起来是二进制文件，不是文本。\n仍然载入它第一个 NUL 字符之前的文本吗？"_s
                .arg(fileName(path)))) {
        m_fileLoader->discard();
        if (std::exchange(m_runAfterLoad, false)) runSearch();  // on the text kept
        return;
    }
    m_cutMessage = decoded.cut ? cutMessage(path, *decoded.cut) : QString();
    m_loadingPath = path;
    m_view->setFileNote(fileNote(decoded));
    m_fileLoader->insert();
}

void MainWindow::fileInserted() {
    rememberLoadedFile(std::exchange(m_loadingPath, {}));
    const bool asked = std::exchange(m_runAfterLoad, false);
    if (std::exchange(m_restoringFile, false) || asked || m_state.instant_run_on())
        runSearch();  // once, on the whole text
    else
        m_view->showText(u"文件已载入"_s);
    if (!m_cutMessage.isEmpty())
        m_dialogs->showInformation(this, u"打开文本文件"_s, std::exchange(m_cutMessage, {}));
}

void MainWindow::fileFailed(const QString& path, const QString& reason) {
    if (std::exchange(m_restoringFile, false)) {
        m_controls.textBox->clear();
        m_dialogs->showError(
            this, u"恢复上次的会话"_s,
            u"无法读取上次的文件“%1”：%2。文本没有恢复。"_s.arg(fileName(path), reason));
        m_runAfterLoad = false;
        runSearch();
        return;
    }
    m_dialogs->showError(this, u"打开文本文件"_s,
                         u"无法读取文件“%1”：%2。"_s.arg(fileName(path), reason));
    if (std::exchange(m_runAfterLoad, false))
        runSearch();  // on the text kept
    else
        instantRun();
}

void MainWindow::showAbout() {
    m_dialogs->showInformation(this, aboutCaption(), aboutText());
}

void MainWindow::showDisclaimer() {
    m_dialogs->showInformation(this, disclaimerCaption(), disclaimerText());
}

}  // namespace kestrune::ui
