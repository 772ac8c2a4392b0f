// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace kestrune::ui {

/// The list menu's items after "复制", which take every match of the run out of the window.
inline constexpr std::u16string_view copy_all_item_text = u"复制全部匹配";
inline constexpr std::u16string_view copy_table_item_text = u"复制为表格";
inline constexpr std::u16string_view export_item_text = u"导出匹配…";

/// Caption of the boxes an export shows.
inline constexpr std::u16string_view export_caption = u"导出匹配";

}  // namespace kestrune::ui
