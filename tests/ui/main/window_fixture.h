// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <presenter/search_state.h>

#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "main_layout.h"
#include "main_window.h"
#include "match_list_model.h"
#include "text_view.h"
#include "window_dialogs.h"

namespace kestrune::ui::test {

/// Dialogs that answer at once: the file named in `nextFile` (empty: cancelled) and a record
/// of every box shown.
struct FakeDialogs final : WindowDialogs {
    struct Box {
        QString caption;
        QString text;
        bool error = false;
    };
    QString nextFile;
    QStringList proposed;
    QString nextExportFile;  ///< the answer of the export dialog (empty: cancelled)
    QList<Box> boxes;

    QString chooseTextFile(QWidget*, const QString& proposal) override {
        proposed << proposal;
        return nextFile;
    }
    void showInformation(QWidget*, const QString& caption, const QString& text) override {
        boxes.append({caption, text, false});
    }
    void showError(QWidget*, const QString& caption, const QString& text) override {
        boxes.append({caption, text, true});
    }
    QString chooseExportFile(QWidget*, const QString&) override { return nextExportFile; }
    /// Answers every question with `answer`, and keeps the questions asked.
    bool askYesNo(QWidget*, const QString& caption, const QString& text) override {
        questions.append({caption, text, false});
        return answer;
    }
    bool answer = false;
    QList<Box> questions;
};

/// The user's data folder, where the window keeps its session, made afresh for each window
/// unless `path` names one to share.
struct StateFolder {
    QTemporaryDir temporary;
    QString path;
    explicit StateFolder(const QString& shared = {})
        : path(shared.isEmpty() ? temporary.path() : shared) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
};

/// A main window on its own search state, shown (offscreen), with fake dialogs.
struct Window {
    StateFolder stateFolder;
    presenter::search_state state;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(state);
    FakeDialogs* dialogs = nullptr;

    explicit Window(const QString& stateFolderPath = {}) : stateFolder(stateFolderPath) {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window->setDialogs(std::move(fake));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    /// The control built for `role`.
    template <typename T = QWidget>
    T* find(ui::control role) const {
        return findControl<T>(*window, role);
    }
    QPlainTextEdit* patternBox() const { return find<QPlainTextEdit>(control::pattern_box); }
    TextView* textBox() const { return find<TextView>(control::text_box); }
    /// The text box's caret and selection start in UTF-16 units, as a user counts characters.
    int caretUnits() const { return units(textBox()->caret()); }
    int selectionStartUnits() const { return units(textBox()->selectionStart()); }
    int units(std::size_t position) const {
        return static_cast<int>(textBox()->snapshot().utf16_offset(position));
    }
    /// The byte of the text box's text that has `units` UTF-16 units before it.
    std::size_t bytes(int units) const {
        return textBox()->snapshot().byte_offset(static_cast<std::size_t>(units));
    }
    QListView* matchList() const { return find<QListView>(control::match_list); }
    /// The status line, once the running search (if any) has reported.
    QLabel* statusLine() const {
        finishRun();
        return find<QLabel>(control::status_line);
    }
    QPushButton* button(ui::control role) const { return find<QPushButton>(role); }

    /// Waits (at most 10 s) until a file being loaded is in the text box.
    void finishLoad() const { QTRY_VERIFY_WITH_TIMEOUT(!window->loadingFile(), 10000); }

    /// Waits (at most 10 s) until the search running on the worker has been shown.
    void finishRun() const { QTRY_VERIFY_WITH_TIMEOUT(!state.running(), 10000); }

    /// The lines of the match list as shown, once the running search has reported.
    QStringList shownLines() const {
        finishRun();
        QStringList lines;
        const auto* model = matchList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
        return lines;
    }

    /// Clicks line `row` of the match list.
    void clickLine(int row, Qt::MouseButton button = Qt::LeftButton) const {
        finishRun();
        // The list lays out its new lines on a zero timer after the outcome came; scrolling
        // before that places the line by the old layout.
        QCoreApplication::processEvents();
        QListView* list = matchList();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), button, {}, list->visualRect(index).center());
    }
};

}  // namespace kestrune::ui::test
