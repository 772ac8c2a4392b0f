// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run flows one way. A keystroke in either box (textChanged), Execute or an option button →
// MainWindow::runSearch() takes a request from presenter::search_state::request_run(): the
// pattern box's text, the options and the text box's document snapshot (O(1): a keystroke
// never copies the text) →
// SearchRunner (jobs/) runs it on a BackgroundJob (ui/common), whose worker writes the text out,
// compiles and searches (search::run_search, with one cache across runs), builds the text's
// position index, and stops at once when a newer request comes → the document adopts the
// written-out text, and the newest request's outcome comes back on this window's thread →
// search_state::apply() checks once more that it answers the newest request and shows it
// through WindowSearchView: the lines go into the one match model (MatchTableModel, matches/),
// which the list views through MatchListModel and the workbench's table as a whole, each drawing
// only the rows in sight; MatchHighlighter marks the matches in sight in the text box, only
// while the box still holds the text that was searched (an edit since clears the marks) →
// ShownRun (jobs/) holds the outcome shown, once, and tells the views of a run: the match table
// and the workbench's tools. A run that takes longer than a moment shows its progress on the
// status line meanwhile. File loads and exports run on BackgroundJob the same way.

#include <files/text_decoding.h>
#include <presenter/search_state.h>
#include <session/session_file.h>

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_layout.h"

class QAbstractItemView;
class QAction;
class QMenu;
class QModelIndex;

namespace kestrune::ui {

class DiagramPage;
class ExportRunner;
class FileLoader;
class MatchHighlighter;
class MatchNavigation;
class MatchTable;
class MatchToolTips;
class MatchListModel;
class PatternBoxMenu;
class PatternReader;
class RecentFilesMenu;
class SearchRunner;
class ShownRun;
class WindowDialogs;
class WindowSearchView;
class Workbench;

/// The tester window: pattern box, text box, match list, the option buttons, file loading and
/// the two information boxes. Built hidden; the caller shows it.
class MainWindow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(presenter::search_state& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] const presenter::search_state& searchState() const { return m_state; }
    /// True while a text file is being read or put into the text box.
    [[nodiscard]] bool loadingFile() const;

    /// The two layouts: compact and the workbench.
    [[nodiscard]] Workbench& workbench() const { return *m_workbench; }
    /// The run shown: views of a run subscribe to it.
    [[nodiscard]] ShownRun& shownRun() const { return *m_shownRun; }

    /// Replaces the file dialog and the message boxes (tests use this).
    void setDialogs(std::unique_ptr<WindowDialogs> dialogs);

    /// Brings back the pattern, options and text saved when the window last closed, and runs
    /// once. Only the first call acts, and only when there is a session to bring back.
    void restoreSession();
    /// A part of the session that a tool keeps: `save` puts it into what the window saves on
    /// closing, `restore` takes it back when the last session is brought back.
    void addSessionPart(std::function<void(session::session_data&)> save,
                        std::function<void(const session::session_data&)> restore);
    [[nodiscard]] bool canRestoreSession() const;

    /// Opens `path` into the text box as 打开文本文件 does, once the window is first shown (a
    /// file named on the command line: the splash stands in front until then).
    void openFileWhenShown(const QString& path);
    /// The open button's menu of the files opened lately.
    [[nodiscard]] RecentFilesMenu& recentFiles() const { return *m_recentFiles; }

protected:
    void closeEvent(QCloseEvent* event) override;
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

    /// The workbench's 解释 and 图示 tabs, on the pattern box and the options
    /// (main_window_tools.cpp).
    void installExplainTools();
    void installStopFinder(PatternReader& reader, DiagramPage& diagram);

    void runSearch();
    void instantRun();
    void toggleOption(presenter::option_button button);
    void applyOutcome(const search::search_outcome& outcome);
    void showProgress(const search::progress_snapshot& progress);

    // The error mark and stale matches (main_window_messages.cpp).
    void connectMessages();
    void afterOutcome(const search::search_outcome& outcome);
    [[nodiscard]] bool listDescribesText() const;
    /// True when `text`, the text of a run's lines, is the text box's text now.
    [[nodiscard]] bool holdsText(const std::string& text) const;
    void forgetPickedMatch();

    // The session kept between starts and the pattern history (main_window_session.cpp).
    void setupSession();
    void saveSession();
    void restoreText(const session::session_data& data);
    void rememberLoadedFile(const QString& path);

    void showMatch(const QModelIndex& index);
    void pickMatch(int row, bool focusText);
    void showNewLines();
    void openListMenu(QAbstractItemView* view, const QPoint& viewportPosition);
    void copyMatchLine();
    void copyAllMatches();
    void copyMatchTable();
    void exportMatches();
    void exportFinished(const QString& path, const QString& error);
    void copyFinished(const QString& text);
    void loadTextFile();
    void loadFile(const QString& path);
    void fileDecoded(const QString& path, const files::decoded_text& decoded);
    void fileInserted();
    void fileFailed(const QString& path, const QString& reason);
    void showAbout();
    void showDisclaimer();

    bool startsWindowMove(QObject* watched) const;
    bool dragWindow(QObject* watched, QEvent* event);

    presenter::search_state& m_state;
    MainControls m_controls;
    Workbench* m_workbench = nullptr;
    MatchListModel* m_model = nullptr;
    MatchNavigation* m_navigation = nullptr;
    MatchHighlighter* m_highlighter = nullptr;
    MatchToolTips* m_toolTips = nullptr;
    MatchTable* m_table = nullptr;  ///< the workbench's view of the matches
    std::unique_ptr<WindowSearchView> m_view;
    FileLoader* m_fileLoader = nullptr;
    QString m_cutMessage;          ///< what to tell the user once the file being loaded is in
    QString m_loadingPath;         ///< the file being put into the text box
    bool m_restoringFile = false;  ///< the file being loaded brings back the last session
    bool m_runAfterLoad = false;   ///< a run was asked for while the file was being loaded
    std::unique_ptr<SearchRunner> m_runner;
    ShownRun* m_shownRun = nullptr;
    search::search_options m_runOptions;  ///< the options of the newest request
    std::unique_ptr<WindowDialogs> m_dialogs;
    QMenu* m_listMenu = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_copyAllAction = nullptr;
    QAction* m_copyTableAction = nullptr;
    QAction* m_exportAction = nullptr;
    ExportRunner* m_exportRunner = nullptr;
    QString m_lastExport;             ///< the file exported to last
    int m_menuRow = -1;               ///< the match the list menu acts on, of m_menuLines
    search::match_lines m_menuLines;  ///< the list's lines when the menu opened
    QString m_lastFile;               ///< the file chosen last in the file dialog
    QPoint m_dragOffset;              ///< pointer position minus window position while dragging
    bool m_dragging = false;
    QMargins m_fittedFrame;          ///< the frame the client size was last fitted to
    std::string m_requestedPattern;  ///< the pattern of the newest request
    PatternBoxMenu* m_patternMenu = nullptr;
    RecentFilesMenu* m_recentFiles = nullptr;
    QAction* m_restoreAction = nullptr;
    std::optional<session::session_data> m_lastSession;  ///< what the last close saved
    struct SessionPart {
        std::function<void(session::session_data&)> save;
        std::function<void(const session::session_data&)> restore;
    };
    std::vector<SessionPart> m_sessionParts;
    QString m_unchangedFile;  ///< the file the text box holds as loaded, unedited since
    bool m_sessionRestored = false;
    QString m_startFile;  ///< opened when the window is first shown
};

}  // namespace kestrune::ui
