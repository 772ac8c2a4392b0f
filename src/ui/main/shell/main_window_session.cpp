// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The session kept between starts: saved when the window closes, offered (never imposed) at
// the next start, brought back once on request; and the history of patterns that compiled.
#include <files/file_reading.h>
#include <files/text_decoding.h>
#include <presenter/status_text.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <filesystem>

#include "file_loader.h"
#include "main_window.h"
#include "pattern_box_menu.h"
#include "recent_files_menu.h"
#include "session_store.h"
#include "text_view.h"
#include "window_dialogs.h"
#include "window_search_view.h"
#include "workbench.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isEmpty(const session::session_data& data) {
    return data.pattern.empty() && data.text.empty() && data.text_file.empty() &&
           !data.text_left_out && data.test_cases.empty();
}

}  // namespace

void MainWindow::setupSession() {
    m_lastSession = SessionStore::load();
    // The layout last used comes back at once: it is how the user works, not their data.
    if (m_lastSession) m_workbench->restore(m_lastSession->layout);
    m_recentFiles = new RecentFilesMenu(m_controls.openFileButton, this);
    if (m_lastSession) m_recentFiles->setFiles(m_lastSession->recent_files);
    connect(m_recentFiles, &RecentFilesMenu::chosen, this, &MainWindow::loadFile);
    if (m_lastSession && isEmpty(*m_lastSession) && m_lastSession->history.empty() &&
        m_lastSession->recent_files.empty())
        m_lastSession.reset();

    m_restoreAction = new QAction(u"恢复上次的会话"_s, this);
    m_restoreAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    m_restoreAction->setShortcutContext(Qt::WindowShortcut);
    m_restoreAction->setEnabled(canRestoreSession());
    addAction(m_restoreAction);
    connect(m_restoreAction, &QAction::triggered, this, &MainWindow::restoreSession);

    m_patternMenu = new PatternBoxMenu(m_controls.patternBox, m_restoreAction, this);
    if (m_lastSession) m_patternMenu->setHistory(m_lastSession->history);
    // Start-up stays as it always is; the status line only says what can be brought back.
    if (canRestoreSession())
        m_view->showNotice(presenter::restore_offer_text, presenter::restore_offer_details);

    connect(m_controls.textBox, &TextView::textChanged, this, [this] { m_unchangedFile.clear(); });
}

bool MainWindow::canRestoreSession() const {
    return m_lastSession && !isEmpty(*m_lastSession) && !m_sessionRestored;
}

void MainWindow::restoreSession() {
    if (!canRestoreSession()) return;
    m_sessionRestored = true;
    m_restoreAction->setEnabled(false);
    const session::session_data& data = *m_lastSession;

    using presenter::option_button;
    const option_button buttons[] = {option_button::instant_run, option_button::multi_line,
                                     option_button::case_sensitive};
    const bool wanted[] = {data.instant_run, data.multi_line, data.case_sensitive};
    const bool now[] = {m_state.instant_run_on(), m_state.options().multi_line,
                        m_state.options().case_sensitive};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        if (now[i] != wanted[i]) (void)m_state.toggle(buttons[i]);  // and its caption; no run yet
    }
    {
        // One run at the end, not one per box.
        const QSignalBlocker patternBlocker(m_controls.patternBox);
        m_controls.patternBox->setPlainText(fromUtf8(data.pattern));
        restoreText(data);
    }
    // A file comes back through the loader, and runs once it is in.
    if (!m_restoringFile) runSearch();
    if (data.text_left_out) m_view->showNotice(presenter::text_left_out_text);
    for (const SessionPart& part : m_sessionParts) part.restore(data);
}

void MainWindow::addSessionPart(std::function<void(session::session_data&)> save,
                                std::function<void(const session::session_data&)> restore) {
    m_sessionParts.push_back({std::move(save), std::move(restore)});
}

// The saved text, or the file it came from when it was too large to keep: that is read,
// decoded and indexed on the loader's worker, with progress, as opening it was.
void MainWindow::restoreText(const session::session_data& data) {
    const QSignalBlocker textBlocker(m_controls.textBox);
    m_unchangedFile.clear();
    if (data.text_file.empty()) {
        m_controls.textBox->setPlainText(fromUtf8(data.text));
        return;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(data.text_file));
    m_restoringFile = true;
    m_fileLoader->read(path);
}

void MainWindow::rememberLoadedFile(const QString& path) {
    m_unchangedFile = path;
    if (!path.isEmpty()) m_recentFiles->remember(path);
}

void MainWindow::saveSession() {
    m_patternMenu->commitCandidate();
    session::session_data data;
    data.pattern = editText(m_controls.patternBox->document());
    data.instant_run = m_state.instant_run_on();
    data.multi_line = m_state.options().multi_line;
    data.case_sensitive = m_state.options().case_sensitive;
    const std::shared_ptr<const std::string> text =
        m_controls.textBox->snapshot().size() <= session::max_text_bytes
            ? m_controls.textBox->snapshot().contiguous()
            : std::make_shared<const std::string>();
    if (m_controls.textBox->snapshot().size() <= session::max_text_bytes) {
        data.text = *text;
    } else if (!m_unchangedFile.isEmpty()) {
        data.text_file = QFile::encodeName(m_unchangedFile).toStdString();
    } else {
        data.text_left_out = true;
    }
    for (const SessionPart& part : m_sessionParts) part.save(data);
    // Closing with both boxes empty, without having brought the last session back, keeps it:
    // a start and an Esc must not wipe out what was saved before.
    if (isEmpty(data) && canRestoreSession()) data = *m_lastSession;
    data.history = m_patternMenu->history();
    data.layout = m_workbench->layout();
    data.recent_files = m_recentFiles->files();
    // The window closes either way; the user learns that the next start cannot bring it back.
    const QString failure = SessionStore::save(data);
    if (!failure.isEmpty())
        m_dialogs->showError(this, u"保存会话"_s, u"本次会话没有保存：%1。"_s.arg(failure));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveSession();
    QWidget::closeEvent(event);
}

}  // namespace kestrune::ui
