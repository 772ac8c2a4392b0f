// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_texts.h"

#include <QStringList>

#include "identity.h"
#include "site_info.h"

namespace kestrune::ui {

using namespace Qt::StringLiterals;

// The caption matches the help button's text in the layout.
QString aboutCaption() {
    return u"帮助And关于"_s;
}

// The name with its version, the author and the contact address come from identity and site_info.
// Each empty QString becomes a blank line between paragraphs once the lines are joined.
QString aboutText() {
    const QStringList lines = {
        u"欢迎使用"_s + QStringView(identity::name_and_version),
        QString(),
        u"如有疑问，请联系作者Kestrune（"_s + QStringView(site_info::author_name) + u"）"_s,
        u"E-mail:"_s + QStringView(site_info::contact_address),
        QString(),
        u"多行模式：开启时，“^”不仅匹配目标文本的开头，而且匹配目标文本中换行符的后面；字符“$”不仅匹配目标文本的结尾，而且匹配目标文本中换行符的前面。否则字符“^”仅仅匹配目标文本的开头，“$”也仅仅匹配目标文本的结尾。"_s,
        QString(),
        u"字符“.”匹配任意一个字符，包括换行符；如不想让它匹配换行符，请写“(?-s).”或“[^\\n]”。"_s,
        QString(),
        u"当前为测试版本，出现BUG在所难免，谢谢！"_s,
    };
    // Joined with a single newline and no newline at the end.
    return lines.join(u'\n');
}

QString disclaimerCaption() {
    return u"声明"_s;
}

// Each licence line is indented by four spaces. The licences address is placed inside angle
// brackets, and the final line stands after a blank line.
QString disclaimerText() {
    const QStringList lines = {
        u"    This program is free software: you can redistribute it and/or modify"_s,
        u"    it under the terms of the GNU General Public License as published by"_s,
        u"    the Free Software Foundation, either version 3 of the License, or"_s,
        u"    (at your option) any later version."_s,
        QString(),
        u"    This program is distributed in the hope that it will be useful,"_s,
        u"    but WITHOUT ANY WARRANTY; without even the implied warranty of"_s,
        u"    MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the"_s,
        u"    GNU General Public License for more details."_s,
        QString(),
        u"    You should have received a copy of the GNU General Public License"_s,
        u"    along with this program.  If not, see <"_s +
            QStringView(site_info::licences_address) + u">."_s,
        QString(),
        u"    请您严格遵循GPL（GNU General Public License）协议"_s,
    };
    // Joined with a single newline, the same as the about text.
    return lines.join(u'\n');
}

}  // namespace kestrune::ui
