// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

#include "main_layout.h"
#include "main_window.h"
#include "match_list_model.h"
#include "search_state.h"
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
};

/// A main window on its own search state, shown (offscreen), with fake dialogs.
struct Window {
    search::search_state state;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(state);
    FakeDialogs* dialogs = nullptr;

    Window() {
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
    QPlainTextEdit* textBox() const { return find<QPlainTextEdit>(control::text_box); }
    QListView* matchList() const { return find<QListView>(control::match_list); }
    QLabel* statusLine() const { return find<QLabel>(control::status_line); }
    QPushButton* button(ui::control role) const { return find<QPushButton>(role); }

    /// The lines of the match list as shown.
    QStringList shownLines() const {
        QStringList lines;
        const auto* model = matchList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
        return lines;
    }

    /// Clicks line `row` of the match list.
    void clickLine(int row, Qt::MouseButton button = Qt::LeftButton) const {
        QListView* list = matchList();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), button, {}, list->visualRect(index).center());
    }
};

}  // namespace kestrune::ui::test
