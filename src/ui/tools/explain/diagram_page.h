// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <explain/diagram_layout.h>

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;

namespace kestrune::ui {

class BackgroundJob;
class DiagramCanvas;
class PatternReader;
struct PatternReading;
struct StopShown;

/// The 图示 tab: the pattern as a railroad diagram, zoomable, exported as SVG or PNG. The box
/// under the pointer marks its part of the pattern; the caret in the pattern box marks its box.
class DiagramPage : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiagramPage)

public:
    /// Trees with more nodes than this are laid out on a worker.
    static constexpr std::size_t lay_out_at_once = 2000;

    explicit DiagramPage(PatternReader& reader, QWidget* parent = nullptr);

    [[nodiscard]] DiagramCanvas* canvas() const { return m_canvas; }
    [[nodiscard]] QLabel* messageLine() const { return m_message; }

    /// Writes the diagram shown to `path`, as PNG when it ends in ".png", else as SVG, on a
    /// worker; the message line says how it went and exported() follows.
    void exportTo(const QString& path);

    /// How far the pattern got in a text: outlines the parts that matched and the part that
    /// failed, and says so on the message line; null takes that away.
    void showStop(std::shared_ptr<const StopShown> stop);
    /// The picked match of a run of `pattern`: what each capture group took (by group from 1;
    /// none for a group that took no part). Written on the groups' boxes; an empty list takes
    /// them away.
    void showCaptures(const std::string& pattern,
                      const std::vector<std::optional<std::string>>& groups);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    /// An export has ended; `error` is empty when the file was written.
    void exported(const QString& path, const QString& error);
    /// Where the pattern stops has been shown.
    void stopShown();
    /// A diagram has been laid out and drawn (on a worker, for a large tree).
    void drawn();

private:
    void showReading();
    void followCaret(std::uint32_t character);
    void boxHovered(std::optional<std::size_t> box);
    void draw(std::shared_ptr<const PatternReading> reading, explain::diagram d);
    void applyStop();

    PatternReader& m_reader;
    DiagramCanvas* m_canvas;
    QScrollArea* m_scroll;
    QLabel* m_message;
    BackgroundJob* m_export;
    QString m_exportPath;                           ///< of the export started last
    BackgroundJob* m_layout;                        ///< lays out a large tree
    std::shared_ptr<const PatternReading> m_drawn;  ///< the reading the canvas draws
    std::shared_ptr<const StopShown> m_stop;        ///< how far the pattern got, if shown
    bool m_stale = false;                           ///< a reading came while the page was hidden
    bool m_stopMessage = false;  ///< the message line says where the pattern stops
};

}  // namespace kestrune::ui
