// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_page.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "shown_run.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

// Pairs an engine with its chooser label; the labels view string literals, so they live for the
// whole program.
struct engine_row {
    codegen::engine engine;
    QStringView label;
};

// The chooser's entries, in its order.
constexpr std::array<engine_row, 3> engine_rows = {{
    {codegen::engine::boost, u"Boost（与本程序相同）"},
    {codegen::engine::std_regex, u"std::regex"},
    {codegen::engine::qt, u"QRegularExpression"},
}};

}  // namespace

CodePage::CodePage(const ShownRun& run, QWidget* parent) : QWidget(parent), m_run(run) {
    m_engine = new QComboBox(this);
    m_engine->setObjectName(u"engine"_s);
    // The combo is filled from engine_rows, so a combo position is an index into that array.
    for (const engine_row& row : engine_rows) m_engine->addItem(row.label.toString());
    m_copy = new QPushButton(u"复制"_s, this);
    m_copy->setObjectName(u"copy"_s);
    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(u"code"_s);
    m_code->setReadOnly(true);
    m_code->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_differences = new QListWidget(this);
    m_differences->setObjectName(u"differences"_s);
    m_differences->setWordWrap(true);
    m_differences->setMaximumHeight(120);

    auto* top = new QHBoxLayout;
    top->addWidget(m_engine, 1);
    top->addWidget(m_copy);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_code, 1);
    layout->addWidget(m_differences);

    // The code is made again when another engine is chosen or another run is shown.
    connect(m_engine, &QComboBox::currentIndexChanged, this, &CodePage::refresh);
    connect(&m_run, &ShownRun::shown, this, &CodePage::refresh);
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_code->toPlainText()); });
    // One call at the end fills the page for whatever is already shown.
    refresh();
}

void CodePage::setReplacement(std::optional<std::string> replacement) {
    // An unchanged replacement, including none twice, makes no new code.
    if (replacement == m_replacement) return;
    m_replacement = std::move(replacement);
    refresh();
}

// Reading a pattern into its tree takes well under a millisecond, so the code is made here on
// the window's thread, as the explanation is.
void CodePage::refresh() {
    // The clamp turns -1, which the combo reports with no current item, into the first engine.
    const auto index = static_cast<std::size_t>(std::max(m_engine->currentIndex(), 0));
    const codegen::engine engine = engine_rows[index].engine;
    m_differences->clear();
    // With no pattern, only the hint is shown and there is nothing to copy.
    if (m_run.pattern().empty()) {
        m_code->clear();
        m_code->setPlaceholderText(u"输入正则表达式后，这里显示它的 C++ 代码"_s);
        m_copy->setEnabled(false);
        return;
    }
    const codegen::generated made =
        codegen::generate(engine, {.pattern = m_run.pattern(),
                                   .case_sensitive = m_run.options().case_sensitive,
                                   .multi_line = m_run.options().multi_line,
                                   .replacement = m_replacement});
    // The placeholder only shows while the code is empty. So the notes below appear only when
    // generation gave no code.
    m_code->setPlainText(QString::fromStdString(made.code));
    if (!made.error.empty())
        m_code->setPlaceholderText(u"表达式有错误，无法生成代码："_s +
                                   QString::fromStdString(made.error));
    else if (made.code.empty())
        m_code->setPlaceholderText(u"此引擎无法表达这个表达式，见下方说明"_s);
    for (const codegen::difference& d : made.differences)
        m_differences->addItem(QString::fromStdString(d.text));
    // The "same as this program" note is for Boost; other engines get "no differences found".
    if (made.differences.empty() && !made.code.empty())
        m_differences->addItem(engine == codegen::engine::boost
                                   ? u"与本程序的匹配相同"_s
                                   : u"未发现此引擎与本程序读法不同之处"_s);
    // Copy is enabled only when there is code to put on the clipboard.
    m_copy->setEnabled(!made.code.empty());
}

}  // namespace kestrune::ui
