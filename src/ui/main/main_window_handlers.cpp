// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// What the match list, the list menu, the open-file button and the two information buttons do.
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
#include <filesystem>

#include <files/file_reading.h>
#include <files/text_decoding.h>

#include "info_texts.h"
#include "main_window.h"
#include "match_list_model.h"
#include "window_dialogs.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

std::filesystem::path toPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString reasonText(std::error_code error) {
    if (error == std::errc::no_such_file_or_directory) return u"文件不存在"_s;
    if (error == std::errc::permission_denied) return u"没有读取它的权限"_s;
    if (error == std::errc::is_a_directory) return u"它是一个文件夹"_s;
    if (error == std::errc::not_enough_memory) return u"内存不足"_s;
    return QString::fromStdString(error.message());
}

}  // namespace

// Selects exactly the picked match: its own place in the text it was found in.
void MainWindow::showMatch(const QModelIndex& index) {
    QPlainTextEdit* textBox = m_controls.textBox;
    textBox->setFocus(Qt::OtherFocusReason);
    if (!index.isValid()) return;
    const std::optional<text_span> span = m_model->matchSpan(index.row());
    if (!span) return;
    if (!listDescribesText()) return forgetPickedMatch();
    // The text may have been edited since the run (instant run off): stay inside it.
    const qsizetype last = std::max(textBox->document()->characterCount() - 1, 0);
    QTextCursor cursor(textBox->document());
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(span->start, 0, last)));
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(span->end, 0, last)),
                       QTextCursor::KeepAnchor);
    textBox->setTextCursor(cursor);
}

// The right press picks the line under the pointer; the menu then copies that line.
void MainWindow::openListMenu(const QPoint& viewportPosition) {
    QListView* list = m_controls.matchList;
    const QModelIndex index = list->indexAt(viewportPosition);
    m_menuRow = index.isValid() ? index.row() : -1;
    if (index.isValid()) list->setCurrentIndex(index);
    m_copyAction->setEnabled(m_menuRow >= 0);
    m_listMenu->popup(list->viewport()->mapToGlobal(viewportPosition) + QPoint(3, 3));
}

void MainWindow::copyMatchLine() {
    if (m_menuRow < 0 || m_menuRow >= m_model->rowCount()) return;
    QGuiApplication::clipboard()->setText(m_model->lineText(m_menuRow));
}

void MainWindow::loadTextFile() {
    const QString proposed = m_lastFile.isEmpty() ? QDir::homePath() : m_lastFile;
    const QString path = m_dialogs->chooseTextFile(this, proposed);
    if (!path.isEmpty()) {
        m_lastFile = path;
        const files::file_bytes file = files::read_file_bytes(toPath(path));
        if (file) {
            const std::string text = files::decode_text_bytes(file.bytes);
            // One run at the end, not a second one for the text change.
            const QSignalBlocker blocker(m_controls.textBox);
            m_controls.textBox->setPlainText(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            rememberLoadedFile(path);
        } else {
            m_dialogs->showError(this, u"打开文本文件"_s,
                                 u"无法读取文件“%1”：%2。"_s.arg(QDir::toNativeSeparators(path),
                                                                 reasonText(file.error)));
        }
    }
    instantRun();
}

void MainWindow::showAbout() {
    m_dialogs->showInformation(this, aboutCaption(), aboutText());
}

void MainWindow::showDisclaimer() {
    m_dialogs->showInformation(this, disclaimerCaption(), disclaimerText());
}

}  // namespace kestrune::ui
