// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The compact window looks as it always has: its pixels, rendered offscreen, equal a reference
// image taken from the layout table's window, and equal themselves again after a trip to the
// workbench and back. Set KESTRUNE_WRITE_REFERENCE=1 to write the reference anew (after a change
// to the compact layout that is meant).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include "window_fixture.h"
#include "workbench.h"

using kestrune::ui::test::Window;
using namespace Qt::StringLiterals;

namespace {

const QString reference = QStringLiteral(KESTRUNE_COMPACT_REFERENCE);

QImage look(const Window& w) {
    QCoreApplication::processEvents();
    return w.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// Pixels that differ, and where the first one is.
QString difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return u"size %1x%2, expected %3x%4"_s.arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) first = {x, y};
    return count == 0 ? QString()
                      : u"%1 pixels differ, the first at (%2, %3)"_s.arg(count).arg(first.x()).arg(
                            first.y());
}

}  // namespace

class CompactLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); }  // the caret never blinks

    void compactWindowLooksAsItAlwaysHas() {
        Window w;
        w.textBox()->setPlainText(u"2024-05-17 发布 1.0.0.0\n中文 😀 end"_s);
        w.patternBox()->setPlainText(u"\\d+"_s);
        w.finishRun();
        const QImage before = look(w);
        if (qEnvironmentVariableIntValue("KESTRUNE_WRITE_REFERENCE") == 1) {
            QVERIFY(before.save(reference));
            QSKIP("reference written");
        }

        QTest::keyClick(w.patternBox(), Qt::Key_F12);
        QVERIFY(w.window->workbench().active());
        QTest::keyClick(w.patternBox(), Qt::Key_F12);
        QVERIFY(!w.window->workbench().active());
        const QImage after = look(w);
        const QString trip = difference(after, before);
        if (!trip.isEmpty()) after.save(QDir::temp().filePath(u"compact-after-trip.png"_s));
        QVERIFY2(trip.isEmpty(), qPrintable(u"after the workbench: "_s + trip));

        const QImage expected(reference);
        QVERIFY2(!expected.isNull(), qPrintable(reference));
        const QString drift = difference(before, expected.convertToFormat(QImage::Format_RGB32));
        if (!drift.isEmpty()) before.save(QDir::temp().filePath(u"compact-now.png"_s));
        QVERIFY2(drift.isEmpty(), qPrintable(u"against the reference: "_s + drift));
    }
};

QTEST_MAIN(CompactLookTest)
#include "compact_look_test.moc"
