// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFontDatabase>
#include <QTest>

// Skips the rest of the current test when the CJK face that stands for the layouts' Chinese
// faces is missing: the checks after it would fail on the machine, not on the program.
#define KESTRUNE_SKIP_WITHOUT_CJK_FONT()                                                      \
    do {                                                                                      \
        if (!QFontDatabase::families().contains(QStringLiteral(u"Noto Sans CJK SC")))         \
            QSKIP("the CJK font Noto Sans CJK SC is not installed (Debian: fonts-noto-cjk)"); \
    } while (false)
