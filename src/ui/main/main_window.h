// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A keystroke flows: edit box textChanged → search_state::instant_run() → the run reads both
// boxes through WindowSearchView → add_match_lines() hands the run's kept lines to
// MatchListModel → the list view draws only the lines in sight.

#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>

#include "main_layout.h"
#include "search_state.h"

class QAction;
class QMenu;
class QModelIndex;

namespace kestrune::ui {

class MatchListModel;
class WindowDialogs;
class WindowSearchView;

/// The tester window: pattern box, text box, match list, the option buttons, file loading and
/// the two information boxes. Built hidden; the caller shows it.
class MainWindow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(search::search_state& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Replaces the file dialog and the message boxes (tests use this).
    void setDialogs(std::unique_ptr<WindowDialogs> dialogs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildListMenu();
    void connectControls();
    void prepare();
    void placeOnScreen();
    void refitToFrame();
    [[nodiscard]] QMargins frameMargins() const;

    void showMatch(const QModelIndex& index);
    void openListMenu(const QPoint& viewportPosition);
    void copyMatchLine();
    void loadTextFile();
    void showAbout();
    void showDisclaimer();

    bool startsWindowMove(QObject* watched) const;
    bool dragWindow(QObject* watched, QEvent* event);

    search::search_state& m_state;
    MainControls m_controls;
    MatchListModel* m_model = nullptr;
    std::unique_ptr<WindowSearchView> m_view;
    std::unique_ptr<WindowDialogs> m_dialogs;
    QMenu* m_listMenu = nullptr;
    QAction* m_copyAction = nullptr;
    int m_menuRow = -1;   ///< the line the list menu acts on
    QString m_lastFile;   ///< the file chosen last in the file dialog
    QPoint m_dragOffset;  ///< pointer position minus window position while dragging
    bool m_dragging = false;
    QMargins m_fittedFrame;  ///< the frame the client size was last fitted to
};

}  // namespace kestrune::ui
