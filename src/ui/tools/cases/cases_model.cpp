// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The characters a cell shows of a text at most: wider than any column, and few enough that
// painting a screenful of rows stays quick (a view lays out a cell's whole text to elide it).
constexpr qsizetype shown_characters = 300;

// A text on one line: line breaks as "↵", as the match list shows them; a long text cut to its
// first characters and "…" (the tooltip and the editor hold all of it).
QString oneLine(const std::string& text) {
    // Four bytes at most to a character: the bytes past these are never shown.
    const std::size_t read = std::min<std::size_t>(text.size(), 4 * shown_characters + 4);
    // At most 4 × 300 + 4 = 1204 bytes are decoded. No character takes more than four bytes, so a
    // character split at the end of the read can only fall after the 300th unit, and the cut below
    // drops it.
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(read));
    // Either condition cuts the text. For 500 ASCII bytes, all of them are read, the size is 500 >
    // 300, so the text is cut to 300 and "…" is added. For 1300 bytes, only 1204 are read, so it
    // is cut as well. For 250 characters, nothing is cut.
    if (read < text.size() || shown.size() > shown_characters) {
        qsizetype cut = std::min(shown.size(), shown_characters);
        // The cut counts UTF-16 units. If unit 299 starts a surrogate pair, the cut moves back to
        // 299 so that no half pair is left before the "…".
        if (cut > 0 && shown.at(cut - 1).isHighSurrogate()) --cut;
        shown.truncate(cut);
        shown += u'…';
    }
    // Each '\n' is swapped for one "↵" after the cut, so the count above still holds; '\r' is left
    // as it is.
    shown.replace(u'\n', u'↵');
    return shown;
}

// Said under the text in its cell's tooltip: how to put a line break into it.
const QString text_hint = u"\n\n（编辑时 Shift+Enter 换行，Enter 完成）"_s;

// setData() maps a combo position through this table, while data() hands out the enum's own
// integer for EditRole. The two agree only while this order follows the enum's values and the
// combo's item order.
constexpr cases::expectation expectations[] = {
    cases::expectation::matches, cases::expectation::no_match, cases::expectation::whole_text,
    cases::expectation::group_equals};

}  // namespace

// Starting with an empty list rather than none means m_cases is never null. rowCount() and data()
// dereference it without a check.
CasesModel::CasesModel(QObject* parent)
    : QAbstractTableModel(parent), m_cases(std::make_shared<std::vector<cases::test_case>>()) {}

// A reset, because every row may differ. The old verdicts belonged to the old list, so they are
// dropped, and casesEdited asks for a new check.
void CasesModel::setCases(std::vector<cases::test_case> list) {
    beginResetModel();
    m_cases = std::make_shared<const std::vector<cases::test_case>>(std::move(list));
    m_results.clear();
    endResetModel();
    emit casesEdited();
}

int CasesModel::addCase(cases::test_case one) {
    const int row = rowCount();
    // The list is copied rather than changed in place, so a check still holding the old pointer on
    // the worker keeps reading a list that does not move under it.
    auto list = std::make_shared<std::vector<cases::test_case>>(*m_cases);
    list->push_back(std::move(one));
    beginInsertRows({}, row, row);
    m_cases = std::move(list);
    // m_results is either empty or one per case. The default result appended here keeps the sizes
    // equal so that resultAt() stays in range.
    if (!m_results.empty()) m_results.emplace_back();
    endInsertRows();
    emit casesEdited();
    return row;
}

void CasesModel::removeCases(std::vector<int> rows) {
    // Rows are removed from the highest down, so each erase leaves the lower row numbers still
    // valid. unique() keeps a repeated row from removing its neighbour; for example {2, 5, 2}
    // becomes {5, 2}.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;
    auto list = std::make_shared<std::vector<cases::test_case>>(*m_cases);
    for (const int row : rows) {
        // Rows outside the list are skipped, not rejected.
        if (row < 0 || row >= static_cast<int>(list->size())) continue;
        beginRemoveRows({}, row, row);
        list->erase(list->begin() + row);
        // Removing the matching verdict keeps m_results aligned with the cases row for row.
        if (!m_results.empty()) m_results.erase(m_results.begin() + row);
        endRemoveRows();
    }
    m_cases = std::move(list);
    emit casesEdited();
}

bool CasesModel::setResults(const List& checked, cases::evaluation judged) {
    // The pointer is compared, not the contents: any edit makes a new list, so verdicts of a check
    // started before it are dropped here.
    if (checked != m_cases || judged.results.size() != m_cases->size()) return false;
    // ranked is false whenever there were no verdicts before. So the first results for three cases
    // (0 ≠ 3) return true and cause a sort, as does any case whose passed flag flipped.
    const bool ranked = m_results.size() == judged.results.size() &&
                        std::equal(m_results.begin(), m_results.end(), judged.results.begin(),
                                   [](const cases::case_result& a, const cases::case_result& b) {
                                       return a.passed == b.passed;
                                   });
    m_results = std::move(judged.results);
    verdictsChanged();
    return !ranked;
}

void CasesModel::verdictsChanged() {
    // With no rows, index(rowCount() - 1, …) would be invalid, so nothing is announced.
    if (rowCount() == 0) return;
    for (const int column : {Verdict, Found})
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void CasesModel::clearResults() {
    if (m_results.empty()) return;
    m_results.clear();
    verdictsChanged();
}

const cases::case_result* CasesModel::resultAt(int row) const {
    // Precondition: row is in range whenever verdicts exist; only emptiness is checked here.
    return m_results.empty() ? nullptr : &m_results[static_cast<std::size_t>(row)];
}

int CasesModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_cases->size());
}

int CasesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CasesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const cases::test_case& one = (*m_cases)[static_cast<std::size_t>(index.row())];
    const cases::case_result* result = resultAt(index.row());
    const bool grouped = one.kind == cases::expectation::group_equals;
    // 0 failed, 1 not checked, 2 passed. The proxy sorts ascending, so failures come first.
    if (role == RankRole) return result ? (result->passed ? 2 : 0) : 1;
    // The failure tint applies to every column of a failing row.
    if (role == Qt::BackgroundRole && result && !result->passed)
        return QBrush(QColor(0xff, 0xe4, 0xe1));
    // Editors get the raw values, with real line breaks and no cut, unlike the one-line display
    // text.
    if (role == Qt::EditRole) {
        switch (index.column()) {
            case Text:
                return fromUtf8(one.text);
            case Expectation:
                return static_cast<int>(one.kind);
            case Group:
                return fromUtf8(one.group);
            case Expected:
                return fromUtf8(one.expected);
            default:
                return {};
        }
    }
    // Other roles (font, alignment and so on) keep the view's defaults.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case Verdict:
            return result ? (result->passed ? u"通过"_s : u"未通过"_s) : QString();
        case Text:
            if (role == Qt::ToolTipRole)
                return one.text.empty() ? text_hint.trimmed() : fromUtf8(one.text) + text_hint;
            return oneLine(one.text);
        case Expectation:
            return fromUtf8(std::string(cases::expectation_label(one.kind)));
        case Group:
            // The group and the expected value are stored for every kind but shown only for
            // group_equals.
            return grouped ? fromUtf8(one.group) : QString();
        case Expected:
            return grouped ? fromUtf8(one.expected) : QString();
        case Found: {
            // The column is blank for unchecked and passing cases.
            if (!result || result->passed) return {};
            QString shown = fromUtf8(result->failure);
            if (result->found) {
                // The offset is shown counting from 1. A match at byte 0 of length 3 reads "第 1
                // 字节起，3 字节".
                shown += u"：“%1”（第 %2 字节起，%3 字节）"_s.arg(oneLine(result->found->text))
                             .arg(result->found->offset + 1)
                             .arg(result->found->length);
            }
            return shown;
        }
        default:
            return {};
    }
}

QVariant CasesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only column titles are given; the page hides the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QString titles[] = {u"结果"_s, u"文本"_s,     u"期望"_s,
                                     u"分组"_s, u"分组等于"_s, u"未通过之处"_s};
    return section >= 0 && section < ColumnCount ? titles[section] : QVariant();
}

Qt::ItemFlags CasesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int column = index.column();
    // Verdict and Found are computed by a check, so they stay read-only.
    if (column == Text || column == Expectation || column == Group || column == Expected)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CasesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
    // The case is edited as a copy and compared with the stored one further down. An edit that
    // changes nothing makes no new list and no new check, yet still reports success to the view.
    cases::test_case one = (*m_cases)[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case Text:
            one.text = value.toString().toStdString();
            break;
        case Expectation: {
            const int kind = value.toInt();
            // A position outside the table is refused, leaving the case unchanged.
            if (kind < 0 || kind >= static_cast<int>(std::size(expectations))) return false;
            one.kind = expectations[kind];
            break;
        }
        case Group:
            // The group is trimmed, so " 1 " is stored as "1".
            one.group = value.toString().trimmed().toStdString();
            break;
        case Expected:
            one.expected = value.toString().toStdString();
            break;
        default:
            return false;
    }
    if (one == (*m_cases)[static_cast<std::size_t>(index.row())]) return true;
    auto list = std::make_shared<std::vector<cases::test_case>>(*m_cases);
    (*list)[static_cast<std::size_t>(index.row())] = std::move(one);
    m_cases = std::move(list);
    // The whole row is announced, since whether Group and Expected show depends on the kind.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit casesEdited();
    return true;
}

}  // namespace kestrune::ui
