// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases_page.h"

#include <background_job.h>
#include <cases/cases_file.h>
#include <cases/evaluate.h>
#include <main_window.h>
#include <search/pattern.h>
#include <shown_run.h>
#include <workbench.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "case_text_delegate.h"
#include "cases_model.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt's filter syntax: entries separated by ";;", each a label followed by its patterns in
// parentheses.
const QString file_filter = u"测试用例文件 (*.json);;所有文件 (*)"_s;

// Failures first, then cases not yet checked, then passes; each part in the user's order.
class FailuresFirst final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Only RankRole counts, never the column's own text. Ties fall back to the source row, so
    // cases of one rank keep the user's order.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const int leftRank = left.data(CasesModel::RankRole).toInt();
        const int rightRank = right.data(CasesModel::RankRole).toInt();
        return leftRank != rightRank ? leftRank < rightRank : left.row() < right.row();
    }
};

// The table, telling whether a cell is being edited.
class CasesTable final : public QTableView {
public:
    using QTableView::QTableView;
    // EditingState is protected in QAbstractItemView; this exposes it so that resort() can hold
    // off while a cell is open.
    [[nodiscard]] bool editing() const { return state() == EditingState; }
};

// The expectation picked from a list of the four kinds.
class ExpectationDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // The items must stay in the order of the model's expectations table, since the chosen
        // position is what is written back.
        auto* box = new QComboBox(parent);
        for (const cases::expectation kind :
             {cases::expectation::matches, cases::expectation::no_match,
              cases::expectation::whole_text, cases::expectation::group_equals})
            box->addItem(fromUtf8(std::string(cases::expectation_label(kind))));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The model refuses a position outside its table, leaving the case as it was.
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
    }
};

}  // namespace

CasesPage::CasesPage(ShownRun& run, QWidget* parent)
    : QWidget(parent),
      m_run(run),
      m_model(new CasesModel(this)),
      m_sorted(new FailuresFirst(this)),
      m_table(new CasesTable(this)),
      m_summary(new QLabel(this)),
      m_fileStatus(new QLabel(this)),
      m_checkJob(new BackgroundJob(this)),
      m_fileJob(new BackgroundJob(this)) {
    auto* add = new QPushButton(u"添加"_s, this);
    auto* remove = new QPushButton(u"删除"_s, this);
    auto* open = new QPushButton(u"打开…"_s, this);
    auto* save = new QPushButton(u"保存…"_s, this);
    add->setObjectName(u"addCase"_s);
    remove->setObjectName(u"removeCases"_s);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, remove}) buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton* button : {open, save}) buttons->addWidget(button);

    // The proxy is told to sort once, here. Because dynamic sorting is off, every later ordering
    // comes only from invalidate() in resort().
    m_sorted->setSourceModel(m_model);
    // Sorted when verdicts come, not on every change: a row must not move under the user's edit.
    m_sorted->setDynamicSortFilter(false);
    m_sorted->sort(0);
    m_table->setModel(m_sorted);
    // The cutting delegate paints every column; the two per-column delegates below take over
    // Expectation and Text.
    m_table->setItemDelegate(new CutTextDelegate(m_table));
    auto* expectationDelegate = new ExpectationDelegate(m_table);
    m_table->setItemDelegateForColumn(CasesModel::Expectation, expectationDelegate);
    auto* textDelegate = new CaseTextDelegate(m_table);
    m_table->setItemDelegateForColumn(CasesModel::Text, textDelegate);
    for (QAbstractItemDelegate* delegate :
         {m_table->itemDelegate(), static_cast<QAbstractItemDelegate*>(expectationDelegate),
          static_cast<QAbstractItemDelegate*>(textDelegate)}) {
        // A sort held back during an edit runs once any editor closes. The zero timer lets the
        // view finish closing first, or open the next cell on Tab; if an editor is open again by
        // then, resort() simply waits once more.
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
            if (m_resortWhenEdited) QTimer::singleShot(0, this, &CasesPage::resort);
        });
    }
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // AnyKeyPressed lets typing into a selected cell start editing it.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_summary->setWordWrap(true);
    m_fileStatus->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_fileStatus);

    connect(add, &QPushButton::clicked, this, &CasesPage::addCase);
    connect(remove, &QPushButton::clicked, this, &CasesPage::removeSelected);
    connect(open, &QPushButton::clicked, this, &CasesPage::chooseOpenFile);
    connect(save, &QPushButton::clicked, this, &CasesPage::chooseSaveFile);
    connect(&m_run, &ShownRun::shown, this, &CasesPage::check);
    // An added, removed or edited case marks the order stale, so the next verdicts re-sort even
    // when no rank changed.
    connect(m_model, &CasesModel::casesEdited, this, [this] {
        m_orderStale = true;
        check();
    });
    connect(m_checkJob, &BackgroundJob::progressed, this,
            [this](std::size_t done, std::size_t total) {
                m_summary->setText(u"正在检验用例… %1 / %2"_s.arg(done).arg(total));
            });
    // A failed check leaves no verdicts, and the reason stands in the summary in their place.
    connect(m_checkJob, &BackgroundJob::failed, this, [this](const QString& what) {
        m_model->clearResults();
        m_patternError = u"检验用例失败：%1"_s.arg(what);
        resort();
        showSummary();
        emit checked();
    });
    // The prefix was set by saveTo() or openFrom() just before that job started.
    connect(m_fileJob, &BackgroundJob::failed, this,
            [this](const QString& what) { fileFinished({}, m_fileFailure + what); });
    // The first check shows either the hint for an empty pattern or starts judging the restored
    // cases.
    check();
}

CasesPage::~CasesPage() = default;

// Judges every case with the pattern and options shown, on the worker; a newer check (a key
// typed, a case edited) supersedes it at once.
void CasesPage::check() {
    const std::string pattern = m_run.pattern();
    const search::search_options options = m_run.options();
    const CasesModel::List list = m_model->cases();
    // list is compared by pointer: any edit makes a new list, so an equal pointer means the same
    // cases.
    if (pattern == m_checkedPattern && options == m_checkedOptions && list == m_checkedCases)
        return;
    m_checkedPattern = pattern;
    m_checkedOptions = options;
    m_checkedCases = list;
    if (pattern.empty() || list->empty()) {
        // Stopping the job keeps an older check's verdicts from arriving after these are cleared.
        // With a pattern but no cases, the error is empty, so the summary invites adding a case.
        m_checkJob->stop();
        m_model->clearResults();
        m_patternError = pattern.empty() ? u"输入正则表达式后即检验用例"_s : QString();
        resort();
        showSummary();
        emit checked();
        return;
    }
    // pattern, options and list are captured by value. The shared list stays alive for the worker
    // even if the model replaces it meanwhile.
    m_checkJob->start([this, pattern, options, list](
                          std::stop_token stop, JobProgress& progress) -> BackgroundJob::Finish {
        progress.total = list->size();
        const search::compile_result compiled =
            search::pattern::compile(pattern, options.case_sensitive);
        if (!compiled) {
            const QString error =
                fromUtf8(compiled.explanation.empty() ? compiled.message : compiled.explanation);
            return [this, error] {
                m_model->clearResults();
                m_patternError = u"表达式错误："_s + error;
                resort();
                showSummary();
                emit checked();
            };
        }
        auto judged = std::make_shared<cases::evaluation>(
            cases::evaluate(*compiled.compiled, *list, options.multi_line, stop, &progress.done));
        // A stopped check was superseded by a newer one, so it hands back no finishing step and
        // shows nothing.
        if (judged->stopped) return {};
        return [this, list, judged] {
            m_patternError.clear();
            // Sorted again only when a case moves between failed and passed, or the cases
            // changed: the sort is the most the window does with a batch of verdicts.
            if (m_model->setResults(list, std::move(*judged)) || m_orderStale) resort();
            showSummary();
            emit checked();
        };
    });
}

void CasesPage::resort() {
    // Re-sorting would close the open editor. The flag defers it until closeEditor, as wired in
    // the constructor.
    if (static_cast<const CasesTable*>(m_table)->editing()) {
        m_resortWhenEdited = true;
        return;
    }
    m_resortWhenEdited = false;
    m_orderStale = false;
    // With dynamic sorting off, this is what re-ranks the rows by their current RankRole.
    m_sorted->invalidate();
}

void CasesPage::showSummary() {
    const auto total = static_cast<qsizetype>(m_model->rowCount());
    const auto& results = m_model->results();
    // The order of precedence is: an error, then no cases, then no verdicts yet (a check is under
    // way), then the counts. For example, 5 cases with 2 failing read "共 5 个用例，2 个未通过".
    if (!m_patternError.isEmpty()) {
        m_summary->setText(m_patternError);
    } else if (total == 0) {
        m_summary->setText(u"还没有用例：点“添加”写一个，或打开用例文件"_s);
    } else if (results.empty()) {
        m_summary->setText(u"正在检验用例…"_s);
    } else {
        const auto failed = std::count_if(results.begin(), results.end(),
                                          [](const cases::case_result& r) { return !r.passed; });
        m_summary->setText(failed == 0 ? u"共 %1 个用例，全部通过"_s.arg(total)
                                       : u"共 %1 个用例，%2 个未通过"_s.arg(total).arg(failed));
    }
}

void CasesPage::addCase() {
    // The new case is added at the end of the source. mapFromSource() finds wherever the proxy put
    // it, so the editor opens on the right row.
    const int row = m_model->addCase({});
    const QModelIndex shown = m_sorted->mapFromSource(m_model->index(row, CasesModel::Text));
    m_table->setCurrentIndex(shown);
    m_table->edit(shown);
}

void CasesPage::removeSelected() {
    std::vector<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(m_sorted->mapToSource(index).row());
    m_model->removeCases(std::move(rows));
}

void CasesPage::chooseSaveFile() {
    const QString path = QFileDialog::getSaveFileName(
        this, u"保存测试用例"_s, m_lastFile.isEmpty() ? u"cases.json"_s : m_lastFile, file_filter);
    if (!path.isEmpty()) saveTo(path);
}

void CasesPage::chooseOpenFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, u"打开测试用例"_s, m_lastFile, file_filter);
    if (!path.isEmpty()) openFrom(path);
}

void CasesPage::saveTo(const QString& path) {
    m_lastFile = path;
    m_fileFailure = u"无法保存 %1："_s.arg(path);
    // The cases are written to bytes here, from the current list, so the worker only writes them
    // out.
    auto bytes = std::make_shared<const std::string>(cases::write_cases(*m_model->cases()));
    m_fileJob->start([this, path, bytes](std::stop_token, JobProgress&) -> BackgroundJob::Finish {
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed save leaves the old file whole.
        QSaveFile file(path);
        QString error;
        const auto size = static_cast<qint64>(bytes->size());
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else if (file.write(bytes->data(), size) != size) {
            error = file.errorString();
            file.cancelWriting();
        } else if (!file.commit()) {
            error = file.errorString();
        }
        const QString done = u"已保存到 %1"_s.arg(QFileInfo(path).fileName());
        return
            [this, done, error = error.isEmpty() ? error : u"无法保存 %1：%2"_s.arg(path, error)] {
                fileFinished(done, error);
            };
    });
}

void CasesPage::openFrom(const QString& path) {
    m_lastFile = path;
    m_fileFailure = u"无法打开 %1："_s.arg(path);
    m_fileJob->start([this, path](std::stop_token, JobProgress&) -> BackgroundJob::Finish {
        QFile file(path);
        QString error;
        auto read = std::make_shared<cases::read_cases_result>();
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
        } else if (file.size() > static_cast<qint64>(cases::max_file_bytes)) {
            error = u"文件太大，不像测试用例文件"_s;
        } else {
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError) {
                error = file.errorString();
            } else {
                *read = cases::read_cases(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
                // Bytes that read but do not parse as cases report the reader's own error.
                if (!*read) error = fromUtf8(read->error);
            }
        }
        if (!error.isEmpty()) error = u"无法打开 %1：%2"_s.arg(path, error);
        const QString done = u"已打开 %1"_s.arg(QFileInfo(path).fileName());
        return [this, read, done, error] {
            // The cases replace the table only on success; setCases() then triggers a new check
            // through casesEdited.
            if (error.isEmpty()) m_model->setCases(std::move(*read->cases));
            fileFinished(done, error);
        };
    });
}

void CasesPage::fileFinished(const QString& done, const QString& error) {
    // Errors are shown in red; success clears the style again.
    m_fileStatus->setStyleSheet(error.isEmpty() ? QString() : u"color: #c00000;"_s);
    m_fileStatus->setText(error.isEmpty() ? done : error);
    emit fileDone(error);
}

std::string CasesPage::sessionBytes() const {
    // No cases give empty bytes, which restoring skips, so the session keeps nothing for an empty
    // table.
    return m_model->cases()->empty() ? std::string() : cases::write_cases(*m_model->cases());
}

void CasesPage::restoreSessionBytes(const std::string& bytes) {
    cases::read_cases_result read = cases::read_cases(bytes);
    // Bytes that do not read leave the current cases in place.
    if (read) m_model->setCases(std::move(*read.cases));
}

CasesPage* installCasesPage(MainWindow& window) {
    auto* page = new CasesPage(window.shownRun());
    window.workbench().setToolPage(u"测试用例", page);
    // The first function fills the session when it is saved; the second reads it back when
    // restored.
    window.addSessionPart(
        [page](session::session_data& data) { data.test_cases = page->sessionBytes(); },
        [page](const session::session_data& data) {
            if (!data.test_cases.empty()) page->restoreSessionBytes(data.test_cases);
        });
    return page;
}

}  // namespace kestrune::ui
