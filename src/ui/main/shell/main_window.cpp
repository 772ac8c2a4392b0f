// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window.h"

#include <presenter/match_details.h>
#include <presenter/status_text.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>
#include <utility>

#include "character_format.h"
#include "code_page.h"
#include "export_runner.h"
#include "file_loader.h"
#include "list_menu.h"
#include "match_highlighter.h"
#include "match_list_model.h"
#include "match_navigation.h"
#include "match_table.h"
#include "match_table_model.h"
#include "match_table_view.h"
#include "match_tooltips.h"
#include "search_runner.h"
#include "shown_run.h"
#include "text_view.h"
#include "window_dialogs.h"
#include "window_placement.h"
#include "window_search_view.h"
#include "workbench.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

constexpr Qt::WindowFlags window_flags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

MainWindow::MainWindow(presenter::search_state& state, QWidget* parent)
    : QWidget(parent, window_flags), m_state(state), m_dialogs(makeStandardDialogs()) {
    setWindowTitle(QStringView(main_window_caption).toString());
    m_controls = buildMainControls(this);
    // One model of the matches shown: the list views its text column, the table all of it.
    auto* matches = new MatchTableModel(this);
    m_model = new MatchListModel(*matches, this);
    m_controls.matchList->setModel(m_model);
    m_controls.matchList->setItemDelegate(new MatchLineDelegate(m_controls.matchList));
    // A press on the status line acts on it only; it does not move the window.
    m_controls.statusLine->setAttribute(Qt::WA_NoMousePropagation);
    buildListMenu();
    m_workbench = new Workbench(this, m_controls, window_flags, [this] { placeOnScreen(); });
    m_view = std::make_unique<WindowSearchView>(m_controls, *m_model);
    m_navigation = new MatchNavigation(m_controls.matchList, this);
    m_highlighter = new MatchHighlighter(m_controls.textBox);
    m_toolTips = new MatchToolTips(m_controls.matchList, m_controls.textBox, *m_highlighter);
    m_exportRunner = new ExportRunner(this);
    m_shownRun = new ShownRun(this);
    m_table = new MatchTable(*m_shownRun, *matches, m_controls.matchList);
    m_workbench->setMatchTable(m_table);
    connect(m_table, &MatchTable::picked, this, &MainWindow::pickMatch);
    m_navigation->stepShownView(&m_table->navigation());
    m_toolTips->addView(m_table->view());
    m_workbench->setToolPage(u"代码", new CodePage(*m_shownRun));
    m_runner = std::make_unique<SearchRunner>();
    m_fileLoader = new FileLoader(m_controls.textBox, this);
    connectControls();
    connectMessages();
    installExplainTools();

    // Esc and dragging reach every widget of this window, those added later too: the filter
    // watches the application's events and acts only on this window's.
    qApp->installEventFilter(this);

    placeOnScreen();
    m_state.attach_view(m_view.get());
    prepare();
    setupSession();
}

MainWindow::~MainWindow() {
    m_runner.reset();  // stops the worker before anything it reports to goes
    m_state.attach_view(nullptr);
}

void MainWindow::setDialogs(std::unique_ptr<WindowDialogs> dialogs) {
    if (dialogs) m_dialogs = std::move(dialogs);
}

void MainWindow::buildListMenu() {
    m_listMenu = new QMenu(QStringView(list_menu_title).toString(), this);
    m_copyAction = m_listMenu->addAction(QStringView(copy_item_text).toString());
    m_copyAllAction = m_listMenu->addAction(QStringView(copy_all_item_text).toString());
    m_copyTableAction = m_listMenu->addAction(QStringView(copy_table_item_text).toString());
    m_exportAction = m_listMenu->addAction(QStringView(export_item_text).toString());
}

void MainWindow::connectControls() {
    connect(m_controls.patternBox, &QPlainTextEdit::textChanged, this, &MainWindow::instantRun);
    connect(m_controls.textBox, &TextView::textChanged, this, &MainWindow::instantRun);
    connect(m_controls.executeButton, &QPushButton::clicked, this, &MainWindow::runSearch);
    connect(m_runner.get(), &SearchRunner::finished, this, &MainWindow::applyOutcome);
    connect(m_runner.get(), &SearchRunner::progressed, this, &MainWindow::showProgress);
    // The worker wrote the text out for its search: later snapshots go on from that copy, and
    // the lines shown next know it as the text box's text. (A superseded run's copy is still
    // the text as it was; the document takes it only while it still holds that version.)
    connect(m_runner.get(), &SearchRunner::textWrittenOut, this,
            [this](const std::shared_ptr<const std::string>& text, std::uint64_t version) {
                m_controls.textBox->document()->adopt(text, version);
            });
    using presenter::option_button;
    connect(m_controls.instantRunButton, &QPushButton::clicked, this,
            [this] { toggleOption(option_button::instant_run); });
    connect(m_controls.multiLineButton, &QPushButton::clicked, this,
            [this] { toggleOption(option_button::multi_line); });
    connect(m_controls.caseButton, &QPushButton::clicked, this,
            [this] { toggleOption(option_button::case_sensitive); });

    QListView* list = m_controls.matchList;
    connect(m_navigation, &MatchNavigation::picked, this, &MainWindow::pickMatch);
    connect(m_model, &MatchListModel::modelReset, this, &MainWindow::showNewLines);
    connect(m_model, &MatchListModel::dimmedChanged, m_highlighter, &MatchHighlighter::setDimmed);
    connect(m_highlighter, &MatchHighlighter::outdated, list, [list] {
        list->selectionModel()->clear();  // the pick described the text before the edit
    });
    connect(list, &QListView::clicked, this, &MainWindow::showMatch);
    connect(list, &QListView::doubleClicked, this, &MainWindow::showMatch);
    connect(m_copyAction, &QAction::triggered, this, &MainWindow::copyMatchLine);
    connect(m_copyAllAction, &QAction::triggered, this, &MainWindow::copyAllMatches);
    connect(m_copyTableAction, &QAction::triggered, this, &MainWindow::copyMatchTable);
    connect(m_exportAction, &QAction::triggered, this, &MainWindow::exportMatches);
    connect(m_exportRunner, &ExportRunner::finished, this, &MainWindow::exportFinished);
    connect(m_exportRunner, &ExportRunner::copied, this, &MainWindow::copyFinished);
    connect(m_exportRunner, &ExportRunner::copyFailed, this, [this](const QString& reason) {
        m_view->showNote(u"复制失败：%1"_s.arg(reason).toStdString());
    });
    connect(m_exportRunner, &ExportRunner::progressed, this,
            [this](std::size_t done, std::size_t rows) {
                m_view->showNote(
                    presenter::export_progress_text(done, rows, m_exportRunner->copying()));
            });

    connect(m_controls.openFileButton, &QPushButton::clicked, this, &MainWindow::loadTextFile);
    connect(m_fileLoader, &FileLoader::decoded, this, &MainWindow::fileDecoded);
    connect(m_fileLoader, &FileLoader::inserted, this, &MainWindow::fileInserted);
    connect(m_fileLoader, &FileLoader::failed, this, &MainWindow::fileFailed);
    connect(m_fileLoader, &FileLoader::progress, this,
            [this](const QString& text) { m_view->showText(text); });
    // A note on the loaded file stays until the user edits the text (loading blocks this).
    connect(m_controls.textBox, &TextView::textChanged, this, [this] { m_view->setFileNote({}); });
    connect(m_controls.textBox, &TextView::fileDropped, this, &MainWindow::loadFile);
    connect(m_controls.helpButton, &QPushButton::clicked, this, &MainWindow::showAbout);
    connect(m_controls.disclaimerButton, &QPushButton::clicked, this, &MainWindow::showDisclaimer);
}

void MainWindow::prepare() {
    m_state.show_options();
    setWindowTitle(QStringView(identity::name_and_version).toString());
    CharacterFormat format;
    format.faceName = u"黑体"_s;
    format.size = 9;
    applyCharacterFormat(*m_controls.textBox, format);
}

void MainWindow::runSearch() {
    // A file going into the text box: the run waits for it, on the whole new text.
    if (loadingFile()) {
        m_runAfterLoad = true;
        m_view->showNotice(presenter::run_after_load_text);
        return;
    }
    m_requestedPattern = editText(m_controls.patternBox->document());
    std::optional<search::search_request> request =
        m_state.request_run(m_requestedPattern, m_controls.textBox->snapshot());
    if (!request) {
        m_runner->cancel();
        // An empty box: the list emptied, and the views of the run follow it.
        search::search_outcome missing;
        missing.generation = m_state.generation();
        missing.status.what = m_requestedPattern.empty() ? search::run_status::kind::no_pattern
                                                         : search::run_status::kind::no_text;
        m_shownRun->show(missing, m_requestedPattern, m_state.options());
        return;
    }
    m_runOptions = request->options;
    m_runner->submit(std::move(*request));
}

void MainWindow::instantRun() {
    if (m_state.instant_run_on()) runSearch();
}

void MainWindow::toggleOption(presenter::option_button button) {
    if (m_state.toggle(button)) runSearch();
}

void MainWindow::applyOutcome(const search::search_outcome& outcome) {
    if (!m_state.apply(outcome)) return;
    afterOutcome(outcome);
    m_shownRun->show(outcome, m_requestedPattern, m_runOptions);
}

void MainWindow::showProgress(const search::progress_snapshot& progress) {
    if (m_state.running() && progress.generation == m_state.generation())
        m_view->showProgress(progress);
}

// The layout gives the outer size, frame included. The frame is known only once the window is
// shown (and a window manager may report it later still), so the client size is fitted again
// whenever the frame turns out different, and the window centred on the primary screen.
void MainWindow::placeOnScreen() {
    const QMargins frame = frameMargins();
    m_fittedFrame = frame;
    setFixedSize(main_window_outer_size.width() - frame.left() - frame.right(),
                 main_window_outer_size.height() - frame.top() - frame.bottom());
    centreOnPrimaryScreen(*this, main_window_outer_size);
}

void MainWindow::refitToFrame() {
    if (!m_workbench->active() && frameMargins() != m_fittedFrame) placeOnScreen();
}

QMargins MainWindow::frameMargins() const {
    return ui::frameMargins(*this);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refitToFrame();
    if (!m_startFile.isEmpty()) loadFile(std::exchange(m_startFile, {}));
}

void MainWindow::openFileWhenShown(const QString& path) {
    if (isVisible()) {
        loadFile(path);
        return;
    }
    m_startFile = path;
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refitToFrame();
}

bool MainWindow::startsWindowMove(QObject* watched) const {
    return watched == this || watched == m_controls.patternLabel || watched == m_controls.textLabel;
}

bool MainWindow::dragWindow(QObject* watched, QEvent* event) {
    if (!startsWindowMove(watched)) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton) return false;
            if (windowHandle() && windowHandle()->startSystemMove()) return true;
            // Without a window manager's move, follow the pointer ourselves.
            m_dragging = true;
            m_dragOffset = mouse->globalPosition().toPoint() - pos();
            return true;
        case QEvent::MouseMove:
            if (!m_dragging) return false;
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        case QEvent::MouseButtonRelease:
            if (!m_dragging || mouse->button() != Qt::LeftButton) return false;
            m_dragging = false;
            return true;
        default:
            return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Esc closes the window whichever control has the focus, before the control sees it.
            // An open popup (the list menu) takes its own Esc.
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && widget &&
                widget->window() == this) {
                close();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                for (QAbstractItemView* view :
                     {static_cast<QAbstractItemView*>(m_controls.matchList),
                      static_cast<QAbstractItemView*>(m_table->view())}) {
                    if (watched != view->viewport()) continue;
                    openListMenu(view, static_cast<QMouseEvent*>(event)->position().toPoint());
                    return true;
                }
            }
            return dragWindow(watched, event);
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return dragWindow(watched, event);
        default:
            return QWidget::eventFilter(watched, event);
    }
}

}  // namespace kestrune::ui
