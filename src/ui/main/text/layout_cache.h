// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <document/text_document.h>

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "segment_text.h"

namespace kestrune::ui {

/// One segment laid out: its bytes, the same as UTF-16 and its rows wrapped at the width.
struct SegmentLayout {
    segment_bounds bounds;
    std::string bytes;
    QString text;
    QTextLayout layout;
    /// Preedit text shown at this byte of the segment, if it holds the input method's caret.
    std::optional<std::size_t> preeditAt;

    [[nodiscard]] int rows() const { return layout.lineCount(); }
    /// The UTF-16 index in `text` of byte `position` of the document (inside the segment).
    [[nodiscard]] int indexOf(std::size_t position) const;
    /// The document byte at UTF-16 index `index` of `text`.
    [[nodiscard]] std::size_t positionOf(int index) const;
    /// The row that holds `position`.
    [[nodiscard]] int rowOf(std::size_t position) const;
};

/// A displayed row: row `index` of the segment that starts at `segment`.
struct RowRef {
    std::size_t segment = 0;
    int index = 0;
    friend bool operator==(const RowRef&, const RowRef&) = default;
};

/// The laid-out segments of a text, built when first asked for and kept until the text, the
/// width, the font or the preedit changes. Only what the view asks for is ever laid out.
class LayoutCache {
public:
    void setText(const document::text_snapshot& text);
    /// Takes `text`, made from the cache's text by `change`: the segments that end well before
    /// the change are kept (their bytes and boundaries are the same), the rest laid out anew.
    void textChanged(const document::text_snapshot& text, const document::text_change& change);
    void setFont(const QFont& font);
    void setWidth(qreal width);
    /// The input method's preedit text at byte `position`; empty for none.
    void setPreedit(std::size_t position, const QString& text);
    void clear() { m_segments.clear(); }

    [[nodiscard]] const document::text_snapshot& text() const { return m_text; }
    /// Height of every row.
    [[nodiscard]] int rowHeight() const { return m_rowHeight; }
    [[nodiscard]] qreal width() const { return m_width; }

    /// The segment that holds caret position `position`, laid out.
    [[nodiscard]] std::shared_ptr<const SegmentLayout> segmentAt(std::size_t position);

    [[nodiscard]] RowRef rowOf(std::size_t position);
    [[nodiscard]] std::optional<RowRef> nextRow(const RowRef& row);
    [[nodiscard]] std::optional<RowRef> previousRow(const RowRef& row);
    /// The first byte of `row` and the byte after its last.
    [[nodiscard]] std::size_t rowStart(const RowRef& row);
    [[nodiscard]] std::size_t rowEnd(const RowRef& row);

    /// Segments laid out since the cache was made (tests and benchmarks read it).
    [[nodiscard]] std::size_t layoutsBuilt() const { return m_built; }

    /// What the segments laid out since the text, the width or the font last changed hold:
    /// their bytes, their rows beyond the first of each line, and how many of those rows
    /// a guess of `bytesPerRow()` bytes a row gives.
    struct Measured {
        std::size_t bytes = 0;
        std::size_t extraRows = 0;
        std::size_t guessedExtraRows = 0;
    };
    [[nodiscard]] const Measured& measured() const { return m_measured; }
    /// Bytes a row holds at the width, guessed from the font's average character width.
    [[nodiscard]] std::size_t bytesPerRow() const;

    /// Most segments kept at once; more start the cache afresh.
    static constexpr std::size_t most_kept = 1024;

private:
    std::shared_ptr<const SegmentLayout> build(const segment_bounds& bounds);

    document::text_snapshot m_text;
    QFont m_font;
    qreal m_width = 100;
    int m_rowHeight = 16;
    std::size_t m_preeditPosition = 0;
    QString m_preedit;
    std::map<std::size_t, std::shared_ptr<const SegmentLayout>> m_segments;  ///< by start
    std::size_t m_built = 0;
    Measured m_measured;
};

}  // namespace kestrune::ui
