// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "explain_page.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "pattern_reading.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

// Where an item's line stands in the reading: its index, or -1 for the error line.
constexpr int line_role = Qt::UserRole + 1;
// An item's line_role holds its line index, error_line for the error line, or no_line for the
// closing "rest" line; linePicked selects nothing for no_line, because it is neither error_line
// nor 0 or more.
constexpr int error_line = -1;
constexpr int no_line = -2;

// The byte count is passed, so the whole std::string is converted, including any embedded NUL
// bytes.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The closing showReading() runs while the new widget is not yet visible, so it only sets m_stale;
// the tree is built by the first showEvent.
ExplainPage::ExplainPage(PatternReader& reader, QWidget* parent)
    : QWidget(parent), m_reader(reader), m_view(new QTreeWidget(this)) {
    setObjectName(u"解释"_s);
    m_view->setObjectName(u"解释列表"_s);
    m_view->setColumnCount(1);
    m_view->header()->hide();
    m_view->setUniformRowHeights(true);
    m_view->setIndentation(14);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(&reader, &PatternReader::read, this, &ExplainPage::showReading);
    connect(&reader, &PatternReader::caretMoved, this, &ExplainPage::followCaret);
    // currentItemChanged covers moves by keyboard; itemClicked also covers a click on the line
    // that is already current, which changes nothing and so would not select its part again.
    connect(m_view, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { linePicked(item); });
    connect(m_view, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { linePicked(item); });
    showReading();
}

void ExplainPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale) showReading();
}

// The view is cleared and rebuilt from the reader's current reading, so m_items always matches the
// lines of the reading it shows.
void ExplainPage::showReading() {
    // A hidden tab is brought up to date when it is shown: typing costs nothing meanwhile.
    m_stale = !isVisible();
    if (m_stale) return;
    // Blocking the view's signals keeps clearing and refilling it from reaching linePicked, which
    // would select text in the pattern box while the user types.
    const QSignalBlocker blocker(m_view);
    m_view->clear();
    m_items.clear();
    const auto reading = m_reader.reading();
    if (reading->error) {
        const syntax::syntax_error& error = *reading->error;
        auto* item = new QTreeWidgetItem(
            m_view, {u"表达式错误：%1（第 %2 个字符）"_s.arg(fromUtf8(error.message))
                         .arg(error.where.char_begin + 1)});
        item->setForeground(0, QColor(0xc0, 0x00, 0x00));
        item->setData(0, line_role, error_line);
        return;
    }
    // parents[d] is the last item put at depth d; a line of depth d is cut back to d parents and
    // hangs under parents.back(). For depths 0,1,1,0 the second and third lines go under the
    // first, and the fourth goes to the top; a depth that jumps by more than one hangs under the
    // last item.
    std::vector<QTreeWidgetItem*> parents;  // by depth
    const auto& lines = reading->lines;
    const std::size_t shown = std::min<std::size_t>(lines.size(), max_lines);
    m_items.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const explain::line& line = lines[i];
        parents.resize(std::min<std::size_t>(line.depth, parents.size()));
        QTreeWidgetItem* item =
            parents.empty() ? new QTreeWidgetItem(m_view) : new QTreeWidgetItem(parents.back());
        item->setText(0, fromUtf8(line.text));
        // The tooltip is the line's part of the pattern; its span is in characters, so both ends
        // are turned into UTF-16 units before mid() takes them.
        item->setToolTip(
            0,
            reading->text.mid(PatternReader::unitIndex(reading->text, line.where.char_begin),
                              PatternReader::unitIndex(reading->text, line.where.char_end) -
                                  PatternReader::unitIndex(reading->text, line.where.char_begin)));
        item->setData(0, line_role, static_cast<int>(i));
        parents.push_back(item);
        m_items.push_back(item);
    }
    // Lines past max_lines get no item, so m_items is shorter than reading->lines; followCaret
    // ignores lines that fall beyond it.
    if (shown < lines.size()) {
        auto* rest = new QTreeWidgetItem(
            m_view, {u"……其余 %1 行未列出"_s.arg(static_cast<qulonglong>(lines.size() - shown))});
        rest->setData(0, line_role, no_line);
    }
    m_view->expandAll();
    // After a rebuild, the caret's line is made current again.
    followCaret(m_reader.caretIndex());
}

// A hidden page ignores the caret; showReading calls this again once it is shown. After a parse
// error m_items is empty, so nothing is picked.
void ExplainPage::followCaret(std::uint32_t character) {
    if (m_stale) return;
    const auto reading = m_reader.reading();
    const auto line = explain::line_at(reading->lines, character);
    if (!line || *line >= m_items.size()) return;
    // Moving the current item here must not feed back through linePicked into a new selection in
    // the box.
    const QSignalBlocker blocker(m_view);
    m_view->setCurrentItem(m_items[*line]);
    m_view->scrollToItem(m_items[*line]);
}

// The item's index is checked against the reading the reader holds now before it is used.
void ExplainPage::linePicked(QTreeWidgetItem* item) {
    if (!item) return;
    const auto reading = m_reader.reading();
    const int line = item->data(0, line_role).toInt();
    if (line == error_line && reading->error) {
        m_reader.selectInBox(reading->error->where);
    } else if (line >= 0 && static_cast<std::size_t>(line) < reading->lines.size()) {
        m_reader.selectInBox(reading->lines[static_cast<std::size_t>(line)].where);
    }
}

}  // namespace kestrune::ui
