// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagram_page.h"

#include <explain/where_it_stops.h>

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "background_job.h"
#include "diagram_canvas.h"
#include "diagram_painter.h"
#include "pattern_reading.h"
#include "stop_finder.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

// Returns an empty path when the dialog is cancelled. The suggested file sits in the home
// directory.
QString chooseByDialog(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, u"导出图示"_s,
                                        QDir::home().filePath(u"正则表达式图示.svg"_s),
                                        u"SVG 图形 (*.svg);;PNG 图片 (*.png)"_s);
}

}  // namespace

DiagramPage::DiagramPage(PatternReader& reader, QWidget* parent)
    : QWidget(parent),
      m_reader(reader),
      m_canvas(new DiagramCanvas),
      m_scroll(new QScrollArea(this)),
      m_message(new QLabel(this)),
      m_export(new BackgroundJob(this)),
      m_layout(new BackgroundJob(this)) {
    setObjectName(u"图示"_s);
    m_canvas->setObjectName(u"图示画布"_s);
    m_message->setObjectName(u"图示消息"_s);
    m_message->setWordWrap(true);
    m_scroll->setWidget(m_canvas);
    // Without resizing, the canvas keeps the size it set from its size hint, and the scroll bars
    // reach the whole drawing.
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Base);

    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(4, 2, 4, 2);
    QToolButton* zoomIn = toolButton(this, u"放大"_s, u"放大按钮"_s);
    QToolButton* zoomOut = toolButton(this, u"缩小"_s, u"缩小按钮"_s);
    QToolButton* exportButton = toolButton(this, u"导出…"_s, u"导出图示按钮"_s);
    exportButton->setToolTip(u"导出为 SVG 或 PNG"_s);
    tools->addWidget(zoomIn);
    tools->addWidget(zoomOut);
    tools->addStretch();
    tools->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(tools);
    layout->addWidget(m_message);
    layout->addWidget(m_scroll, 1);

    // Each step scales the zoom by 1.25 or its inverse; the canvas clamps the result.
    connect(zoomIn, &QToolButton::clicked, this,
            [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
    connect(zoomOut, &QToolButton::clicked, this,
            [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); });
    connect(exportButton, &QToolButton::clicked, this, [this] {
        const QString path = chooseByDialog(this);
        if (!path.isEmpty()) exportTo(path);
    });
    connect(m_layout, &BackgroundJob::failed, this, [this](const QString& what) {
        m_message->setText(u"无法排布图示：%1"_s.arg(what));
        m_message->show();
    });
    connect(m_export, &BackgroundJob::failed, this, [this](const QString& what) {
        m_message->setText(u"无法导出图示到 %1：%2"_s.arg(m_exportPath, what));
        m_message->show();
        emit exported(m_exportPath, what);
    });
    connect(&reader, &PatternReader::read, this, &DiagramPage::showReading);
    connect(&reader, &PatternReader::caretMoved, this, &DiagramPage::followCaret);
    connect(m_canvas, &DiagramCanvas::hovered, this, &DiagramPage::boxHovered);
    // Draws the current reading at once, or marks the page stale if it is not yet visible.
    showReading();
}

void DiagramPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up on readings skipped while the page was hidden.
    if (m_stale) showReading();
}

void DiagramPage::showReading() {
    // A hidden tab is brought up to date when it is shown: typing costs nothing meanwhile.
    m_stale = !isVisible();
    if (m_stale) return;
    // Stops any pending layout first. Its result is also checked against the current reading
    // before it is drawn.
    m_layout->stop();
    const auto reading = m_reader.reading();
    // The same shared reading is already drawn, so only the stop marks need refreshing.
    if (reading == m_drawn) {
        applyStop();  // it may have changed while the page was hidden
        return;
    }
    // Clears any pattern span marked from the old diagram's hover.
    m_reader.markInBox(std::nullopt);
    // A pattern with an error gets an empty canvas and the error text.
    if (reading->error) {
        draw(reading, {});
        m_message->setText(u"表达式错误：%1"_s.arg(fromUtf8(reading->error->message)));
        m_message->show();
        return;
    }
    if (reading->tree->nodes.size() <= lay_out_at_once) {
        draw(reading, layOutDiagram(*reading->tree, m_canvas->diagramFont()));
        return;
    }
    // A large tree takes longer than a moment to measure and lay out: on a worker, and the
    // drawing of the pattern before goes at once (its boxes would mark the wrong places).
    draw(nullptr, {});
    m_message->setText(u"正在排布图示（%1 个节点）…"_s.arg(reading->tree->nodes.size()));
    m_message->show();
    const QFont font = m_canvas->diagramFont();
    // The worker returns a closure that draws the result. It draws only if the reading is still
    // current, so a layout for an older pattern is dropped.
    m_layout->start([this, reading, font](std::stop_token, JobProgress&) {
        auto d = std::make_shared<explain::diagram>(layOutDiagram(*reading->tree, font));
        return [this, reading, d] {
            if (reading == m_reader.reading()) draw(reading, std::move(*d));
        };
    });
}

void DiagramPage::draw(std::shared_ptr<const PatternReading> reading, explain::diagram d) {
    // `m_drawn` is set before applyStop, which compares the stop's reading with it.
    m_drawn = std::move(reading);
    m_stopMessage = false;
    m_message->hide();
    m_canvas->setDiagram(std::move(d));
    applyStop();
    if (m_drawn) emit drawn();
}

void DiagramPage::followCaret(std::uint32_t character) {
    if (m_stale) return;
    // The innermost box drawn for the caret's character (or the one ending at the caret).
    const explain::diagram& d = m_canvas->diagram();
    std::optional<std::size_t> found;
    // Pass 0 looks for boxes whose span holds the caret's character. Only if none does, pass 1
    // looks for non-empty boxes ending at the caret, e.g. a box spanning 0 to 3 with the caret at
    // 3.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (std::size_t i = 0; i < d.boxes.size(); ++i) {
            const explain::box& b = d.boxes[i];
            if (b.style == explain::box_style::terminal) continue;
            const bool holds =
                pass == 0 ? b.where.char_begin <= character && character < b.where.char_end
                          : b.where.char_end == character && b.where.char_begin < character;
            // The deepest box wins; with `>=`, a later box of equal depth replaces an earlier one.
            if (holds && (!found || b.depth >= d.boxes[*found].depth)) found = i;
        }
    }
    m_canvas->setHighlighted(found);
    if (found) {
        const QRect place = m_canvas->boxPlace(*found);
        // Scrolls so the box's centre shows with half the box and 20 more pixels around it.
        m_scroll->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 20,
                                place.height() / 2 + 20);
    }
}

void DiagramPage::boxHovered(std::optional<std::size_t> box) {
    if (!box) {
        m_reader.markInBox(std::nullopt);
        return;
    }
    // Marks the hovered box's span in the pattern.
    m_reader.markInBox(m_canvas->diagram().boxes[*box].where);
}

void DiagramPage::exportTo(const QString& path) {
    // A copy, so the worker owns its diagram while the canvas may change.
    explain::diagram d = m_canvas->diagram();
    if (d.boxes.empty()) {
        m_message->setText(u"没有可导出的图示"_s);
        m_message->show();
        // The message text doubles as the error reported with `exported`.
        emit exported(path, m_message->text());
        return;
    }
    const QFont font = m_canvas->diagramFont();
    // Kept for the failure handler, which has no path of its own.
    m_exportPath = path;
    m_export->start([this, d = std::move(d), font, path](std::stop_token, JobProgress&) {
        // Only a `.png` suffix, in any case, gives PNG; any other path is written as SVG.
        const QString error = path.endsWith(u".png"_s, Qt::CaseInsensitive)
                                  ? writeDiagramPng(d, font, path)
                                  : writeDiagramSvg(d, font, path);
        return [this, path, error] {
            m_message->setText(error.isEmpty() ? u"图示已导出到 %1"_s.arg(path)
                                               : u"无法导出图示到 %1：%2"_s.arg(path, error));
            m_message->show();
            emit exported(path, error);
        };
    });
}

}  // namespace kestrune::ui

namespace kestrune::ui {

namespace {

QString patternPart(const PatternReading& reading, const syntax::span& where) {
    // Spans count characters; they are turned into UTF-16 unit indices before QString::mid.
    const int from = PatternReader::unitIndex(reading.text, where.char_begin);
    return reading.text.mid(from, PatternReader::unitIndex(reading.text, where.char_end) - from);
}

QString stopText(const PatternReading& reading, const StopShown& shown) {
    const explain::stop_point& stop = shown.stop;
    // Line numbers are shown one-based.
    const QString line = shown.line ? u"第 %1 行"_s.arg(*shown.line + 1) : QString();
    QString text = line;
    // A full match is reported when nothing failed and a match offset exists.
    if (!stop.failing && stop.match_offset) {
        text += (line.isEmpty() ? QString() : u"中"_s) +
                u"整个表达式都能匹配：在第 %1 个字节处匹配了 %2 个字节"_s.arg(*stop.match_offset)
                    .arg(stop.match_length);
    } else if (stop.matched_parts == 0) {
        // With no part matched, it names the failing part, or the whole pattern if no failing span
        // is known.
        text += u"没有匹配：表达式的第一部分「%1」在文本中就找不到"_s.arg(
            stop.failing ? patternPart(reading, *stop.failing) : reading.text);
    } else {
        text +=
            u"没有匹配：前 %1 部分「%2」在第 %3 个字节处匹配了 %4 个字节"_s.arg(stop.matched_parts)
                .arg(patternPart(reading, stop.matched))
                .arg(stop.match_offset.value_or(0))
                .arg(stop.match_length);
        if (stop.failing)
            text += u"，下一部分「%1」无法接上"_s.arg(patternPart(reading, *stop.failing));
    }
    // A non-empty stop reason means the search was cut short, so the report says the result is
    // incomplete.
    if (!stop.stop_reason.empty()) text += u"（查找被匹配器的限制打断，结果不完整）"_s;
    return text;
}

}  // namespace

void DiagramPage::showStop(std::shared_ptr<const StopShown> stop) {
    m_stop = std::move(stop);
    // A stale page applies the stop when it is next shown, through showReading.
    if (!m_stale) applyStop();
}

void DiagramPage::applyStop() {
    // Old marks and this page's own stop message go first, so a stop for another reading leaves
    // nothing behind.
    if (!m_canvas->marks().empty()) m_canvas->setMarks({});
    if (m_stopMessage) {
        m_stopMessage = false;
        m_message->hide();
    }
    // The stop is applied only if it refers to the very reading drawn (a pointer compare).
    if (!m_stop || !m_drawn || m_stop->reading != m_drawn) return;
    // The top-level parts' boxes: green up to where it got, red for the next part.
    const explain::stop_point& found = m_stop->stop;
    const explain::diagram& d = m_canvas->diagram();
    std::vector<BoxMark> marks(d.boxes.size(), BoxMark::none);
    for (std::size_t i = 0; i < d.boxes.size(); ++i) {
        const explain::box& b = d.boxes[i];
        // Only top-level, non-terminal boxes get marks.
        if (b.depth != 0 || b.style == explain::box_style::terminal) continue;
        // Boxes ending within the matched part are passed. Boxes lying wholly inside the failing
        // span are failed. All others stay unmarked.
        if (found.matched_parts > 0 && b.where.char_end <= found.matched.char_end)
            marks[i] = BoxMark::passed;
        else if (found.failing && b.where.char_begin >= found.failing->char_begin &&
                 b.where.char_end <= found.failing->char_end)
            marks[i] = BoxMark::failed;
    }
    m_canvas->setMarks(std::move(marks));
    m_message->setText(stopText(*m_drawn, *m_stop));
    m_message->show();
    m_stopMessage = true;
    emit stopShown();
}

void DiagramPage::showCaptures(const std::string& pattern,
                               const std::vector<std::optional<std::string>>& groups) {
    const auto reading = m_reader.reading();
    const explain::diagram& d = m_canvas->diagram();
    // Captures are cleared when there are no groups, the pattern has no tree, the match came from
    // another pattern, or nothing is drawn.
    if (groups.empty() || !reading->tree || reading->pattern != pattern || d.boxes.empty()) {
        if (!m_canvas->captured().empty()) m_canvas->setCaptured({});
        return;
    }
    std::vector<QString> captured(d.boxes.size());
    for (std::size_t i = 0; i < d.boxes.size(); ++i) {
        const syntax::node& n = reading->tree->at(d.boxes[i].node);
        // Only capturing groups' boxes take a text.
        if (d.boxes[i].style != explain::box_style::group || n.kind != syntax::node_kind::capture)
            continue;
        const auto group = static_cast<std::size_t>(n.number);
        // Group N is groups[N - 1]; a number of 0 or one past the list is skipped.
        if (group == 0 || group > groups.size()) continue;
        // An empty optional means the group took no part in the match, and that is shown instead
        // of a text.
        captured[i] = groups[group - 1]
                          ? u"＝「%1」"_s.arg(QString::fromStdString(*groups[group - 1]))
                          : u"（未参与）"_s;
    }
    m_canvas->setCaptured(std::move(captured));
}

}  // namespace kestrune::ui
