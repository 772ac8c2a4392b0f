// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <document/text_document.h>
#include <explain/where_it_stops.h>

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pattern_reading.h"

namespace kestrune::ui {

class BackgroundJob;

/// How far the pattern got in a text, worked out once for every view that shows it.
struct StopShown {
    std::shared_ptr<const PatternReading> reading;  ///< the pattern it was worked out for
    explain::stop_point stop;
    /// Where the text searched starts in the text box's text (bytes): 0 for a run's whole text,
    /// the line's start for one line.
    std::size_t base = 0;
    /// The line searched (from 0); none for the whole text of a run.
    std::optional<std::size_t> line;
    /// The text searched is the text box's text as it stands: its places are the box's places.
    bool inTextBox = true;
};

/// Works out on a worker where the pattern stops matching: over the text of a run that found
/// nothing, or over one line the user picked. A new run, a new pattern or an edit of the text
/// supersedes it at once and takes away what was shown.
class StopFinder : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopFinder)

public:
    explicit StopFinder(PatternReader& reader, QObject* parent = nullptr);

    /// What is shown now; null for nothing.
    [[nodiscard]] std::shared_ptr<const StopShown> shown() const { return m_shown; }

    /// A run of `pattern` with `options` over `text` is shown. When it found nothing, works out
    /// where the pattern stops in `text` (`inTextBox`: the text box still holds it), as soon as
    /// the pattern box's pattern has been read (a long one is read on a worker, and may come
    /// after its run); any run takes away what was shown.
    void showRun(std::shared_ptr<const std::string> text, const std::string& pattern,
                 const syntax::options& options, bool foundNothing, bool inTextBox);
    /// Works out where the pattern read last stops in line `line` of `text`, the text box's.
    void findInLine(const document::text_snapshot& text, std::size_t line);
    /// Stops the work and takes away what was shown (the text changed: so does the run).
    void clear();

signals:
    /// shown() changed: a new answer, or nothing.
    void changed();
    /// Working out where it stops failed: `reason` says why.
    void failed(const QString& reason);

private:
    /// The text to search, made on the worker.
    using TextSource = std::function<std::shared_ptr<const std::string>()>;
    void start(TextSource text, std::size_t base, std::optional<std::size_t> line, bool inTextBox);
    /// Works out where the last run's pattern stops in its text, once it is the pattern read.
    void startRun();
    /// Stops the work and takes away what was shown.
    void drop();

    /// The run shown last, when it found nothing.
    struct EmptyRun {
        std::shared_ptr<const std::string> text;
        std::string pattern;
        syntax::options options;
        bool inTextBox = true;
    };

    PatternReader& m_reader;
    BackgroundJob* m_job;
    std::shared_ptr<const StopShown> m_shown;
    std::optional<EmptyRun> m_emptyRun;
};

}  // namespace kestrune::ui
