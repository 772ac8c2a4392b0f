// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "row_images.h"

namespace kestrune::ui {

namespace {

quint64 keyOf(const RowImages::Look& look) {
    // The match number is shifted two bits left, with selected in bit 1 and focused in bit 0. For
    // example, match 5, selected and not focused, gives key 22.
    return (static_cast<quint64>(look.match) << 2) | (look.selected ? 2U : 0U) |
           (look.focused ? 1U : 0U);
}

}  // namespace

const QPixmap& RowImages::image(const Look& look, QSize size, qreal pixelRatio,
                                const std::function<void(QPixmap&)>& draw) {
    // A look seen for the first time creates an empty entry; its null image leads to the draw
    // below.
    Kept& kept = m_images[keyOf(look)];
    kept.used = true;
    // The image is redrawn when its logical size differs from `size`, for example after the
    // header's total length changes.
    if (kept.image.isNull() || kept.image.deviceIndependentSize().toSize() != size) {
        kept.image = QPixmap(size * pixelRatio);
        kept.image.setDevicePixelRatio(pixelRatio);
        draw(kept.image);
    }
    return kept.image;
}

void RowImages::trim(int keep) {
    // While the hash stays within `keep`, nothing is dropped. Used flags are cleared on every
    // call, so "used" means used since the previous trim.
    if (m_images.size() > keep) {
        for (auto it = m_images.begin(); it != m_images.end();) {
            if (it->used)
                ++it;
            else
                it = m_images.erase(it);
        }
    }
    for (Kept& kept : m_images) kept.used = false;
}

void RowImages::clear() {
    m_images.clear();
}

}  // namespace kestrune::ui
