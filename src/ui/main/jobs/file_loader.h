// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <document/text_document.h>
#include <files/text_file.h>

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kestrune::ui {

class BackgroundJob;
class TextView;

/// Loads a text file into the text box without making the window wait: a worker reads,
/// decodes and line-indexes it into a document snapshot, which the text box then takes in one
/// O(1) step. A new load stops the one in progress. Nothing in the text box changes until a
/// file has been read and decoded and the window has accepted it.
class FileLoader : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileLoader)

public:
    explicit FileLoader(TextView* textBox, QObject* parent = nullptr);
    ~FileLoader() override;

    /// Starts reading `path`; decoded() or failed() follows.
    void read(const QString& path);
    /// Puts the text of the last decoded() into the text box; inserted() follows at once.
    void insert();
    /// Drops the text of the last decoded() without touching the text box.
    void discard();
    /// True while a file is being read.
    [[nodiscard]] bool busy() const { return m_reading; }

signals:
    /// The file was read and decoded; `decoded` says how (its text is held for insert()).
    void decoded(const QString& path, const kestrune::files::decoded_text& decoded);
    void failed(const QString& path, const QString& reason);
    /// The text is in the text box.
    void inserted();
    /// A load that takes longer than a moment reports how far it has got.
    void progress(const QString& text);

private:
    void finishReading(files::loaded_text loaded, const document::text_snapshot& text,
                       const QString& path);
    void reportProgress();

    TextView* m_textBox;
    BackgroundJob* m_job;  ///< stops and joins its worker when the loader goes
    bool m_reading = false;
    QString m_path;                                        ///< of the read started last
    std::optional<document::text_snapshot> m_decoded;      ///< waiting for insert() or discard()
    std::shared_ptr<files::read_progress> m_readProgress;  ///< of the read in progress
};

}  // namespace kestrune::ui
