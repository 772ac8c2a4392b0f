// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace_page.h"

#include <background_job.h>
#include <code_page.h>
#include <main_window.h>
#include <shown_run.h>
#include <text_view.h>
#include <workbench.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <string>

#include "result_marks.h"

namespace kestrune::ui {
namespace {

QString faultText(const replace::format_fault& fault) {
    return QStringLiteral("替换格式错误：%1（第 %2 个字符起）")
        .arg(QString::fromStdString(fault.message))
        .arg(fault.place.character + 1);
}

// The largest result the window makes. The result is held whole (and again as UTF-16 while it
// is copied), so it must fit in a desktop's memory: 1 GiB, or 4 times the text for a large
// text (a text already held once, so a result a few times its size still fits). Larger ones
// are for the command line, which writes the result as it goes.
std::uint64_t resultLimit(std::size_t textBytes) {
    return std::max<std::uint64_t>(std::uint64_t{1} << 30, std::uint64_t{4} * textBytes);
}

// A result shown up to this size stays in sight while the next one is made; a larger one goes
// at once, so that two large results are never held together.
constexpr std::size_t keptWhileMaking = std::size_t{16} << 20;

QString tooLargeText(std::uint64_t limit) {
    return QStringLiteral(
               "替换结果太大（超过 %1 MB），未生成；请缩小范围或改用命令行 "
               "regex-findall --replace")
        .arg(limit >> 20);
}

}  // namespace

ReplacePage::ReplacePage(ShownRun& run, TextView& textBox, QWidget* parent)
    : QWidget(parent), m_run(run), m_textBox(textBox) {
    m_format = new QLineEdit(this);
    m_format->setObjectName(QStringLiteral("替换格式"));
    m_format->setPlaceholderText(QStringLiteral("$1、${12}、$+{名字}、$&、\\U$1\\E …"));
    m_scope = new QComboBox(this);
    m_scope->addItems({QStringLiteral("全部"), QStringLiteral("仅第一处")});
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: red"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_count = new QLabel(this);
    m_result = new TextView(this);
    m_result->setObjectName(QStringLiteral("替换结果"));
    m_result->setReadOnly(true);
    m_copy = new QPushButton(QStringLiteral("复制结果"), this);
    m_save = new QPushButton(QStringLiteral("保存结果…"), this);
    m_apply = new QPushButton(QStringLiteral("用结果替换文本"), this);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(QStringLiteral("替换为："), this));
    formatRow->addWidget(m_format, 1);
    formatRow->addWidget(m_scope);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addWidget(m_apply);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formatRow);
    layout->addWidget(m_error);
    layout->addWidget(m_count);
    layout->addWidget(m_result, 1);
    layout->addLayout(buttons);

    m_job = new BackgroundJob(this);
    m_saveJob = new BackgroundJob(this);
    m_copyJob = new BackgroundJob(this);
    m_marks = new ResultMarks(*m_result, m_textBox, this);
    connect(&m_run, &ShownRun::shown, this, &ReplacePage::recompute);
    connect(&m_run, &ShownRun::picked, this, &ReplacePage::showPick);
    connect(m_format, &QLineEdit::textChanged, this, &ReplacePage::recompute);
    connect(m_scope, &QComboBox::currentIndexChanged, this, &ReplacePage::recompute);
    connect(m_job, &BackgroundJob::progressed, this, [this](std::size_t done, std::size_t total) {
        m_count->setText(QStringLiteral("正在替换… %1%").arg(total ? done * 100 / total : 0));
    });
    // A job that failed (out of memory, say) says so; the text and the earlier result stay.
    connect(m_job, &BackgroundJob::failed, this, [this](const QString& what) {
        showNothing({});
        m_error->setText(QStringLiteral("替换失败：") + what);
        m_error->show();
    });
    connect(m_copyJob, &BackgroundJob::failed, this, [this](const QString& what) {
        m_error->setText(QStringLiteral("复制失败：") + what);
        m_error->show();
    });
    connect(m_saveJob, &BackgroundJob::failed, this, &ReplacePage::saveEnded);
    connect(m_copy, &QPushButton::clicked, this, &ReplacePage::copyResult);
    connect(m_save, &QPushButton::clicked, this, &ReplacePage::chooseSaveFile);
    connect(m_apply, &QPushButton::clicked, this, &ReplacePage::applyResult);
    connect(this, &ReplacePage::saveEnded, this, [this](const QString& error) {
        if (error.isEmpty()) return;
        m_error->setText(QStringLiteral("保存失败：") + error);
        m_error->show();
    });
    showNothing({});
}

ReplacePage::~ReplacePage() = default;

bool ReplacePage::busy() const {
    return m_job->running();
}

int ReplacePage::pickedReplacement() const {
    return m_marks->picked();
}

void ReplacePage::showNothing(const QString& count) {
    m_job->stop();
    dropResult();
    m_count->setText(count);
    emit resultShown();
}

void ReplacePage::dropResult() {
    m_marks->setResult(std::nullopt);
    m_result->clear();
    m_replacements = 0;
    for (QPushButton* button : {m_copy, m_save, m_apply}) button->setEnabled(false);
}

// Supersedes the result being made at once, and makes the new one from the run's own matches.
void ReplacePage::recompute() {
    const search::search_outcome& outcome = m_run.outcome();
    m_error->hide();
    if (outcome.keeps_list()) {
        showNothing(QStringLiteral("表达式有错误，无从替换"));
        return;
    }
    const search::match_lines& lines = outcome.lines;
    if (!lines.shared_text()) {  // a box was empty: nothing was searched
        showNothing({});
        return;
    }
    const std::string formatText = m_format->text().toStdString();
    auto parsed = replace::parse_format(formatText, replace::groups_of(lines.results()));
    if (!parsed) {
        showNothing({});
        m_error->setText(faultText(parsed.fault));
        m_error->show();
        return;
    }
    ReplacedResult source{lines,
                          std::make_shared<const replace::parsed_format>(std::move(*parsed.format)),
                          m_scope->currentIndex() == 1, nullptr};
    if (m_result->snapshot().size() > keptWhileMaking) dropResult();
    m_count->setText(QStringLiteral("正在替换…"));
    m_job->start([this, source](std::stop_token stop,
                                JobProgress& progress) -> BackgroundJob::Finish {
        const std::string& text = source.lines.text();
        progress.total = text.size();
        // A first pass counts the result's bytes, so the result is held once, at its size; it
        // ends as soon as the result passes the limit.
        const std::uint64_t limit = resultLimit(text.size());
        const auto counted = replace::replace_all(
            *source.format, text, source.lines.results(), {},
            {.stop = stop, .first_only = source.firstOnly, .max_result_bytes = limit});
        if (counted.too_large) {
            return [this, limit] {
                showNothing({});
                m_error->setText(tooLargeText(limit));
                m_error->show();
            };
        }
        if (!counted.complete()) return {};
        const std::uint64_t bytes = counted.result_bytes;
        replace::replace_progress done;
        std::string out;
        out.reserve(bytes);
        auto outcome = replace::replace_all(*source.format, text, source.lines.results(),
                                            [&](std::string_view piece) {
                                                out.append(piece);
                                                progress.done =
                                                    done.bytes_done.load(std::memory_order_relaxed);
                                                return true;
                                            },
                                            {.stop = stop,
                                             .progress = &done,
                                             .first_only = source.firstOnly,
                                             .record_places = true});
        if (!outcome.complete()) return {};
        ReplacedResult shown = source;
        shown.places =
            std::make_shared<const replace::replacement_places>(std::move(outcome.places));
        auto snapshot = document::text_snapshot::from_text(std::move(out));
        return [this, shown = std::move(shown), snapshot = std::move(snapshot),
                count = outcome.replacements]() mutable {
            m_replacements = count;
            m_marks->setResult(std::nullopt);  // the marks of the result before go first
            m_result->assign(snapshot, false);
            m_marks->setResult(std::move(shown));
            // A match picked while the result was made, in the run it was made from.
            const search::match_lines& picked = m_run.outcome().lines;
            if (m_run.pickedMatch() >= 0 &&
                &picked.results() == &m_marks->result()->lines.results())
                m_marks->pick(m_run.pickedMatch());
            showCount();
            for (QPushButton* button : {m_copy, m_save, m_apply}) button->setEnabled(true);
            emit resultShown();
        };
    });
}

// A match picked in the list: its replacement, when the result shown was made from its run.
void ReplacePage::showPick(int match) {
    const auto& shown = m_marks->result();
    if (!shown) return;
    const search::match_lines& lines = m_run.outcome().lines;
    const bool sameRun = match >= 0 && static_cast<std::size_t>(match) < lines.size() &&
                         &lines.results() == &shown->lines.results();
    m_marks->pick(sameRun ? match : -1);
    if (!sameRun && match >= 0) {
        m_count->setText(QStringLiteral("共替换 %1 处").arg(m_replacements));
        return;
    }
    showCount();
    if (sameRun && m_marks->picked() < 0)  // only the first match was replaced
        m_count->setText(QStringLiteral("共替换 %1 处；选中的第 %2 个匹配没有替换（仅第一处）")
                             .arg(m_replacements)
                             .arg(match + 1));
}

// The count, and which replacement the one picked is.
void ReplacePage::showCount() {
    const int picked = m_marks->picked();
    if (picked < 0) {
        m_count->setText(QStringLiteral("共替换 %1 处").arg(m_replacements));
        return;
    }
    const auto at = m_marks->result()->map().replacement(static_cast<std::size_t>(picked));
    m_count->setText(QStringLiteral("共替换 %1 处；选中的是第 %2 处，在结果第 %3 行")
                         .arg(m_replacements)
                         .arg(picked + 1)
                         .arg(m_result->snapshot().line_of(at.start) + 1));
}

// A large result takes a while to become a QString: that is done on a worker, and only
// putting it on the clipboard on the window's thread.
void ReplacePage::copyResult() {
    if (!m_marks->result()) return;
    m_copyJob->start([this, snapshot = m_result->snapshot()](
                         std::stop_token, JobProgress&) -> BackgroundJob::Finish {
        const auto bytes = snapshot.contiguous();
        QString text = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
        return [this, text = std::move(text)] {
            QApplication::clipboard()->setText(text);
            emit copied();
        };
    });
}

void ReplacePage::chooseSaveFile() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("保存结果"), QString(),
                                     QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    if (!path.isEmpty()) saveTo(path);
}

// The result is made again from the same matches while it is written, so the file streams.
void ReplacePage::saveTo(const QString& path) {
    if (!m_marks->result()) {
        emit saveEnded(QStringLiteral("没有可保存的结果"));
        return;
    }
    m_saveJob->start([this, source = *m_marks->result(), path](
                         std::stop_token stop, JobProgress& progress) -> BackgroundJob::Finish {
        progress.total = source.lines.text().size();
        QString error;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else {
            const auto outcome = replace::replace_all(
                *source.format, source.lines.text(), source.lines.results(),
                [&file](std::string_view piece) {
                    return file.write(piece.data(), static_cast<qint64>(piece.size())) ==
                           static_cast<qint64>(piece.size());
                },
                {.stop = stop, .first_only = source.firstOnly});
            if (!outcome.complete()) {
                error = file.errorString();
                file.cancelWriting();
            } else if (!file.commit()) {
                error = file.errorString();
            }
        }
        return [this, error] { emit saveEnded(error); };
    });
}

// One undo step in the text box.
void ReplacePage::applyResult() {
    if (m_marks->result()) m_textBox.assign(m_result->snapshot(), true);
}

ReplacePage* installReplacePage(MainWindow& window) {
    auto* textBox = window.findChild<TextView*>(QStringLiteral("文本内容"));
    if (!textBox) return nullptr;
    auto* page = new ReplacePage(window.shownRun(), *textBox);
    window.workbench().setToolPage(u"替换", page);
    // The 代码 tab's code replaces too while a format is written here.
    if (auto* code = window.findChild<CodePage*>()) {
        const auto passFormat = [code](const QString& format) {
            code->setReplacement(format.isEmpty() ? std::nullopt
                                                  : std::optional(format.toStdString()));
        };
        QObject::connect(page->formatBox(), &QLineEdit::textChanged, code, passFormat);
        passFormat(page->formatBox()->text());
    }
    window.addSessionPart(
        [page](session::session_data& data) {
            data.replace_format = page->formatBox()->text().toStdString();
            data.replace_first_only = page->scopeBox()->currentIndex() == 1;
        },
        [page](const session::session_data& data) {
            page->formatBox()->setText(QString::fromStdString(data.replace_format));
            page->scopeBox()->setCurrentIndex(data.replace_first_only ? 1 : 0);
        });
    return page;
}

}  // namespace kestrune::ui
