// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <thread>

#include <files/text_file.h>

class QPlainTextEdit;
class QTimer;

namespace kestrune::ui {

/// Loads a text file into the text box without making the window wait: a worker reads and
/// decodes it, then the text goes into the text box in slices with the event loop running
/// between them. A new load stops the one in progress. Nothing in the text box changes until
/// a file has been read and decoded and the window has accepted it.
class FileLoader : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileLoader)

public:
    explicit FileLoader(QPlainTextEdit* textBox, QObject* parent = nullptr);
    ~FileLoader() override;

    /// Starts reading `path`; decoded() or failed() follows.
    void read(const QString& path);
    /// Puts the text of the last decoded() into the text box; inserted() follows.
    void insert();
    /// Drops the text of the last decoded() without touching the text box.
    void discard();
    /// True while a file is being read or put into the text box.
    [[nodiscard]] bool busy() const { return m_reading || m_inserting; }
    /// True while the text box holds part of a file: its text is not whole yet.
    [[nodiscard]] bool inserting() const { return m_inserting; }

signals:
    /// The file was read and decoded; `decoded` says how (its text is held for insert()).
    void decoded(const QString& path, const kestrune::files::decoded_text& decoded);
    void failed(const QString& path, const QString& reason);
    /// The text is in the text box; `text` is exactly what the text box holds, as UTF-8, and
    /// `utf16Units` its length in the text box.
    void inserted(std::shared_ptr<std::string> text, std::size_t utf16Units);
    /// A load that takes longer than a moment reports how far it has got.
    void progress(const QString& text);

private:
    void finishReading(std::uint64_t generation, files::loaded_text loaded, std::size_t utf16Units,
                       const QString& path);
    void insertSlice();
    void reportProgress();

    QPlainTextEdit* m_textBox;
    std::uint64_t m_generation = 0;
    bool m_reading = false;
    bool m_inserting = false;
    std::shared_ptr<std::string> m_decoded;    ///< decoded, waiting for insert() or discard()
    std::size_t m_decodedUnits = 0;            ///< its length in UTF-16 units
    std::shared_ptr<std::string> m_insertingText;  ///< going into the text box
    std::size_t m_insertingUnits = 0;
    std::size_t m_inserted = 0;                ///< bytes of it in the text box so far
    bool m_wasReadOnly = false;
    files::read_progress m_readProgress;
    QElapsedTimer m_clock;
    QTimer* m_sliceTimer = nullptr;
    QTimer* m_progressTimer = nullptr;
    std::jthread m_worker;  ///< last: stopped and joined first
};

}  // namespace kestrune::ui
