// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPixmap>
#include <cstddef>
#include <functional>

namespace kestrune::ui {

/// Rows of a view drawn once and kept as images, so that a scroll step draws only the row that
/// comes into sight and a resize that keeps the columns draws none. Each image is known by its
/// match and by how it is drawn (selected, with the focus); whatever else changes how rows look
/// (their data, the columns, the font, the palette) must clear() them all.
class RowImages {
public:
    struct Look {
        std::size_t match = 0;
        bool selected = false;
        bool focused = false;
        friend bool operator==(const Look&, const Look&) = default;
    };

    /// The image of the row that looks as `look`, drawn whole by `draw` (its background too) on
    /// an image of `size` logical pixels if it is not kept yet.
    const QPixmap& image(const Look& look, QSize size, qreal pixelRatio,
                         const std::function<void(QPixmap&)>& draw);
    /// Forgets the images not used since the last call once there are more than `keep`.
    void trim(int keep);
    void clear();
    [[nodiscard]] int size() const { return static_cast<int>(m_images.size()); }

private:
    struct Kept {
        QPixmap image;
        bool used = false;
    };
    QHash<quint64, Kept> m_images;
};

}  // namespace kestrune::ui
