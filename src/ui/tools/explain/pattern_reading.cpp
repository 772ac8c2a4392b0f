// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern_reading.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <utility>

#include "background_job.h"

namespace kestrune::ui {

namespace {

// Marks the pattern box's extra selections that are this reader's.
constexpr int mark_property = QTextFormat::UserProperty + 21;

// Two options count as the same when case_sensitive and multi_line agree; refresh skips a new read
// on that basis.
bool sameOptions(const syntax::options& a, const syntax::options& b) {
    return a.case_sensitive == b.case_sensitive && a.multi_line == b.multi_line;
}

// toRawText separates blocks with QChar::ParagraphSeparator; that and '\n' are both one UTF-16
// unit, so positions stay the same as in the box.
QString boxText(const QPlainTextEdit* box) {
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Uses only its arguments, so it can run on the worker. Lines are explained only when parsing gave
// a tree.
std::shared_ptr<const PatternReading> readPattern(QString text, syntax::options options) {
    auto reading = std::make_shared<PatternReading>();
    reading->text = std::move(text);
    reading->pattern = reading->text.toStdString();
    reading->options = options;
    syntax::parse_result parsed = syntax::parse(reading->pattern, options);
    reading->error = std::move(parsed.error);
    reading->tree = std::move(parsed.tree);
    if (reading->tree) reading->lines = explain::explain(*reading->tree);
    return reading;
}

}  // namespace

// The first read is done at once, whatever the length, so reading() is never null from
// construction on.
PatternReader::PatternReader(QPlainTextEdit* box, std::function<syntax::options()> options,
                             QObject* parent)
    : QObject(parent), m_box(box), m_options(std::move(options)), m_job(new BackgroundJob(this)) {
    m_reading = readPattern(boxText(box), m_options());
    // A failed worker read becomes a reading of the pending text with only an error, whose place
    // is default-constructed, so the views show why in place of the old reading.
    connect(m_job, &BackgroundJob::failed, this, [this](const QString& what) {
        auto reading = std::make_shared<PatternReading>();
        reading->text = m_pendingText;
        reading->pattern = reading->text.toStdString();
        reading->options = m_pendingOptions;
        reading->error = syntax::syntax_error{{}, {}, "无法分析表达式：" + what.toStdString()};
        show(std::move(reading));
    });
    connect(box, &QPlainTextEdit::textChanged, this, &PatternReader::refresh);
    connect(box, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // m_selecting is set only inside selectInBox, so views are not told about a caret move
        // they caused themselves.
        if (!m_selecting) emit caretMoved(caretIndex());
    });
}

PatternReader::~PatternReader() = default;

void PatternReader::refresh() {
    QString text = boxText(m_box);
    const syntax::options options = m_options();
    // A worker already reading this same text with these options needs no new start.
    if (m_job->running() && text == m_pendingText && sameOptions(options, m_pendingOptions)) return;
    // This check holds only when idle: while a job runs, its result will replace the shown
    // reading, so text that equals the shown reading must still be read again.
    if (!m_job->running() && text == m_reading->text && sameOptions(options, m_reading->options))
        return;
    // read_at_once is compared with UTF-16 units here. The job is stopped before the short text is
    // read in place.
    if (text.size() <= read_at_once) {
        m_job->stop();
        show(readPattern(std::move(text), options));
        return;
    }
    m_pendingText = text;
    m_pendingOptions = options;
    // The text is moved into the work; the work returns the step that shows the reading when the
    // job finishes.
    m_job->start([this, text = std::move(text), options](std::stop_token, JobProgress&) {
        std::shared_ptr<const PatternReading> reading = readPattern(text, options);
        return [this, reading = std::move(reading)]() mutable { show(std::move(reading)); };
    });
}

void PatternReader::show(std::shared_ptr<const PatternReading> reading) {
    m_reading = std::move(reading);
    emit read();
}

// Counts the code points before UTF-16 unit `unit`, which is clamped to the text's size. For "a😀b"
// (units a, high, low, b), unit 3 gives 2; unit 2, inside the pair, also gives 2.
std::uint32_t PatternReader::charIndex(const QString& text, int unit) {
    std::uint32_t character = 0;
    const int end = std::min<int>(unit, static_cast<int>(text.size()));
    for (int i = 0; i < end; ++i) {
        // The low half of a pair belongs to the character its high half began.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) ++character;
    }
    return character;
}

// Advances one unit per character, or two over a surrogate pair, stopping at the end. In "a😀b",
// character 2 gives unit 3, and any character past the end gives 4.
int PatternReader::unitIndex(const QString& text, std::uint32_t character) {
    int unit = 0;
    const int size = static_cast<int>(text.size());
    for (std::uint32_t c = 0; c < character && unit < size; ++c) {
        const bool pair =
            text[unit].isHighSurrogate() && unit + 1 < size && text[unit + 1].isLowSurrogate();
        unit += pair ? 2 : 1;
    }
    return unit;
}

// The anchor goes to the span's start and the caret to its end.
void PatternReader::selectInBox(const syntax::span& where) {
    const QString text = boxText(m_box);
    QTextCursor cursor(m_box->document());
    cursor.setPosition(unitIndex(text, where.char_begin));
    cursor.setPosition(unitIndex(text, where.char_end), QTextCursor::KeepAnchor);
    m_selecting = true;
    m_box->setTextCursor(cursor);
    m_box->ensureCursorVisible();
    m_selecting = false;
}

// Only extra selections that carry mark_property are replaced, so marks from other code stay; when
// there is nothing to remove or add, the box is left untouched.
void PatternReader::markInBox(std::optional<syntax::span> where) {
    QList<QTextEdit::ExtraSelection> selections = m_box->extraSelections();
    const qsizetype before = selections.size();
    selections.removeIf(
        [](const QTextEdit::ExtraSelection& s) { return s.format.hasProperty(mark_property); });
    if (!where && selections.size() == before) return;
    if (where) {
        const QString text = boxText(m_box);
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_box->document());
        mark.cursor.setPosition(unitIndex(text, where->char_begin));
        mark.cursor.setPosition(unitIndex(text, where->char_end), QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(0xff, 0xe0, 0x90));
        mark.format.setProperty(mark_property, true);
        selections.append(mark);
    }
    m_box->setExtraSelections(selections);
}

// QTextCursor::position() counts UTF-16 units; the result is a code point index.
std::uint32_t PatternReader::caretIndex() const {
    return charIndex(boxText(m_box), m_box->textCursor().position());
}

}  // namespace kestrune::ui
