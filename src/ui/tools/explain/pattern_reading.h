// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <explain/explanation.h>
#include <syntax/parse.h>

#include <QObject>
#include <QString>
#include <QTextEdit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace kestrune::ui {

class BackgroundJob;

/// The pattern box's pattern read into its tree and explained, once for every tool that shows it.
struct PatternReading {
    QString text;  ///< the pattern as the box holds it (for places in the box)
    std::string pattern;
    syntax::options options;
    std::optional<syntax::tree> tree;
    std::optional<syntax::syntax_error> error;
    std::vector<explain::line> lines;
};

/// Reads the pattern box again whenever its text or the program's options change. A short
/// pattern is read at once (reading takes microseconds); a long one on a worker, superseded by
/// the next keystroke, so the window never waits.
class PatternReader : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatternReader)

public:
    /// Patterns longer than this (characters) are read on a worker.
    static constexpr int read_at_once = 4000;

    PatternReader(QPlainTextEdit* box, std::function<syntax::options()> options,
                  QObject* parent = nullptr);
    ~PatternReader() override;

    /// The reading shown: never null (an empty pattern reads as an empty tree).
    [[nodiscard]] std::shared_ptr<const PatternReading> reading() const { return m_reading; }
    [[nodiscard]] QPlainTextEdit* patternBox() const { return m_box; }

    /// Reads the pattern box again unless its text and the options are those read last.
    void refresh();

    /// The character (code point) index of the box position `unit` (UTF-16 units), and back.
    [[nodiscard]] static std::uint32_t charIndex(const QString& text, int unit);
    [[nodiscard]] static int unitIndex(const QString& text, std::uint32_t character);

    /// Selects `where` (characters) in the pattern box.
    void selectInBox(const syntax::span& where);
    /// Marks `where` in the pattern box without moving its caret; nothing: removes the mark.
    void markInBox(std::optional<syntax::span> where);
    /// The character index of the pattern box's caret.
    [[nodiscard]] std::uint32_t caretIndex() const;

signals:
    /// A new reading is shown.
    void read();
    /// The pattern box's caret moved (not by selectInBox).
    void caretMoved(std::uint32_t character);

private:
    void show(std::shared_ptr<const PatternReading> reading);

    QPlainTextEdit* m_box;
    std::function<syntax::options()> m_options;
    BackgroundJob* m_job;
    std::shared_ptr<const PatternReading> m_reading;
    QString m_pendingText;  ///< the text being read on the worker
    syntax::options m_pendingOptions;
    bool m_selecting = false;
};

}  // namespace kestrune::ui
