// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash_window.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "cjk_font.h"
#include "installed_faces.h"
#include "manual_clock.h"
#include "splash_progress_bar.h"
#include "splash_timer.h"
#include "stand_in_main_window.h"
#include "window_placement.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kestrune::ui::SplashProgressBar;
using kestrune::ui::SplashTimer;
using kestrune::ui::SplashWindow;

// Drives SplashWindow with its timers on a ManualClock, so every time-dependent check can compare
// exact values. init gives each test a fresh clock, and cleanup removes whatever windows the test
// left.
class SplashWindowTest : public QObject {
    Q_OBJECT

private:
    // The splash window deletes itself after the reveal; a test that ends earlier deletes it.
    QPointer<SplashWindow> m_splash;
    // Set by standInFactory when the main window is built. The QPointer turns null once that
    // window is deleted, which is how tests see it go.
    QPointer<StandInMainWindow> m_main;
    ManualClock m_clock;

    // A splash window whose timers run on the test's clock.
    SplashWindow& buildSplash(std::function<void()> whileBuildingMain = {}) {
        m_splash = new SplashWindow(standInFactory(m_main, std::move(whileBuildingMain)),
                                    m_clock.factory());
        return *m_splash;
    }

    // Timers are found by object name; a name with no match gives nullptr.
    static SplashTimer* timer(const SplashWindow& splash, const QString& name) {
        return splash.findChild<SplashTimer*>(name);
    }

private slots:
    // Assigning a new clock restarts time at 0 and drops the previous test's timer list, so no
    // older timer can tick during this test.
    void init() { m_clock = ManualClock(); }

    // Deleting through a null QPointer does nothing, so windows that are already gone are skipped.
    // Sending deferred deletes then runs any deleteLater still pending before the next test
    // starts.
    void cleanup() {
        delete m_splash;
        delete m_main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The top-left is (screen - window) / 2 with integer division. So (1024 - 380) / 2 = 322,
    // (1025 - 380) / 2 = 322.5 cut to 322, and (301 - 380) / 2 = -39.5 truncated toward zero to
    // -39.
    void centredStartPosition_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("splash, 1024x768")
            << QSize(1024, 768) << QSize(380, 250) << QPoint(322, 259);
        QTest::newRow("main, 1024x768") << QSize(1024, 768) << QSize(574, 292) << QPoint(225, 238);
        QTest::newRow("odd sizes round down")
            << QSize(1025, 769) << QSize(380, 250) << QPoint(322, 259);
        QTest::newRow("exact fit") << QSize(380, 250) << QSize(380, 250) << QPoint(0, 0);
        QTest::newRow("small screen rounds toward zero")
            << QSize(301, 201) << QSize(380, 250) << QPoint(-39, -24);
    }
    void centredStartPosition() {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, topLeft);
        QCOMPARE(kestrune::ui::centredTopLeft(screen, window), topLeft);
    }

    void splashStandsCentredWithoutTitleBar() {
        SplashWindow& splash = buildSplash();
        splash.show();
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The splash is placed by centredTopLeft for a 380x250 window on the primary screen.
        QCOMPARE(splash.pos(), kestrune::ui::centredTopLeft(screen->size(), QSize(380, 250)));
        // The outer size, frame included (the offscreen platform draws a frame too).
        QCOMPARE(splash.frameGeometry().size(), QSize(380, 250));
        QCOMPARE(splash.frameGeometry().topLeft(),
                 kestrune::ui::centredTopLeft(screen->size(), QSize(380, 250)));
        QVERIFY(splash.windowTitle().isEmpty());
        const Qt::WindowFlags flags = splash.windowFlags();
        // CustomizeWindowHint without WindowTitleHint drops the title bar while keeping a frame,
        // since FramelessWindowHint stays clear. The close button hint must be off as well.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    }

    // Both windows take the same installed face for a layout's face.
    void labelFonts_data() {
        // label is a QLabel object name in the splash window, and face is the face the layout asks
        // for, which installedFace maps to what is installed.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::newRow("正则表达式") << u"标签3"_s << u"黑体"_s << 19 << true;
        QTest::newRow("Kestrune") << u"标签2"_s << u"Segoe Script"_s << 35 << false;
        QTest::newRow("loading") << u"标签1"_s << u"微软雅黑"_s << 12 << false;
    }
    void labelFonts() {
        QFETCH(QString, label);
        QFETCH(QString, face);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        // A new splash is built for each row. The label must exist, since its pointer is used
        // without a check.
        const QFont font = buildSplash().findChild<QLabel*>(label)->font();
        QCOMPARE(font.family(), kestrune::ui::installedFace(face));
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.bold(), bold);
    }

    void installedFaces_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("installed");
        QTest::newRow("黑体") << u"黑体"_s << u"Noto Sans CJK SC"_s;
        QTest::newRow("微软雅黑") << u"微软雅黑"_s << u"Noto Sans CJK SC"_s;
        QTest::newRow("宋体") << u"宋体"_s << u"Noto Serif CJK SC"_s;
        QTest::newRow("another face stays") << u"Arial"_s << u"Arial"_s;
    }
    void installedFaces() {
        QFETCH(QString, face);
        QFETCH(QString, installed);
        KESTRUNE_SKIP_WITHOUT_CJK_FONT();
        if (installed.contains(u"Serif"_s) && !QFontDatabase::families().contains(installed))
            installed = u"Noto Sans CJK SC"_s;  // the serif face is packaged apart
        QCOMPARE(kestrune::ui::installedFace(face), installed);
    }

    // The stored position is clamped to 0..32767 whatever the range, while the shown value is
    // clamped to the 0..101 range. For example, 120 is stored as 120 but shows 101, and -5 stores
    // 0.
    void progressPosition_data() {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("100 is not yet full") << 100 << 100 << 100;
        QTest::newRow("101 is full") << 101 << 101 << 101;
        QTest::newRow("above the range shows full") << 120 << 120 << 101;
        QTest::newRow("highest stored") << 32767 << 32767 << 101;
        QTest::newRow("32768 stores 32767") << 32768 << 32767 << 101;
        QTest::newRow("-5 stores 0") << -5 << 0 << 0;
    }
    void progressPosition() {
        QFETCH(int, written);
        QFETCH(int, stored);
        QFETCH(int, shown);
        SplashProgressBar bar;
        bar.setRangeEnds(101, 0);  // either order gives 0..101
        QCOMPARE(bar.minimum(), 0);
        QCOMPARE(bar.maximum(), 101);
        // Writing 7 first shows that each row replaces an earlier position: -5 must give 0, not
        // leave 7.
        bar.setPosition(7);
        bar.setPosition(written);
        QCOMPARE(bar.position(), stored);
        QCOMPARE(bar.value(), shown);
    }

    // The window's own timers: the progress timer every 10 ms, the reveal timer once after
    // 1000 ms, both running from the window's construction.
    void systemTimerPeriods() {
        // Built without m_clock's factory, so these are the window's own timers, checked only for
        // how they were started.
        m_splash = new SplashWindow(standInFactory(m_main));
        const SplashTimer* progress = timer(*m_splash, u"时钟2"_s);
        const SplashTimer* reveal = timer(*m_splash, u"时钟1"_s);
        QVERIFY(progress->isActive());
        QCOMPARE(progress->period(), 10ms);
        QVERIFY(!progress->isSingleShot());
        QVERIFY(reveal->isActive());
        QCOMPARE(reveal->period(), 1000ms);
        QVERIFY(reveal->isSingleShot());
    }

    void systemTimerTicks() {
        QObject owner;
        // The timer is owned by owner, so it is deleted with owner when the test ends.
        SplashTimer* timer = kestrune::ui::makeSystemTimer(&owner);
        QSignalSpy ticks(timer, &SplashTimer::ticked);
        // A single-shot start must tick once and then report inactive; the spy waits up to 1000 ms
        // for that tick.
        timer->start(1ms, true);
        QVERIFY(ticks.wait(1000));
        QVERIFY(!timer->isActive());
        timer->start(1ms, false);
        // The spy already holds the single-shot tick, so three ticks means the repeating start
        // fired at least twice.
        QTRY_VERIFY(ticks.count() >= 3);
        timer->stop();
        QVERIFY(!timer->isActive());
    }

    // Each advanceProgress adds 2 to the stored position. So 51 ticks store 102, which shows as
    // 101 at the top of the range, and 20000 ticks would store 40000 but stop at 32767.
    void ticksFillTheBar_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("1") << 1 << 2 << 2;
        QTest::newRow("50, one short of full") << 50 << 100 << 100;
        QTest::newRow("51, full") << 51 << 102 << 101;
        QTest::newRow("60") << 60 << 120 << 101;
        QTest::newRow("past the highest position") << 20000 << 32767 << 101;
    }
    void ticksFillTheBar() {
        QFETCH(int, ticks);
        QFETCH(int, stored);
        QFETCH(int, shown);
        SplashWindow& splash = buildSplash();
        QCOMPARE(splash.progressBar()->position(), 0);
        // Calls the tick handler directly. The manual clock never moves in this test, so its
        // timers add nothing.
        for (int i = 0; i < ticks; ++i) splash.advanceProgress();
        QCOMPARE(splash.progressBar()->position(), stored);
        QCOMPARE(splash.progressBar()->value(), shown);
    }

    // The main window is built inside the splash window's construction: the splash window
    // then exists hidden, with its controls and both timers running.
    void mainWindowIsBuiltBehindTheHiddenSplash() {
        // QVERIFY inside the lambda returns only from the lambda, so checked is set only if every
        // check in it passed.
        bool checked = false;
        buildSplash([&checked] {
            SplashWindow* splash = nullptr;
            // m_splash is not yet assigned while the constructor runs, so the splash window is
            // found among the top-level widgets.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<SplashWindow*>(window)) splash = found;
            }
            QVERIFY(splash != nullptr);
            QVERIFY(!splash->isVisible());
            QVERIFY(timer(*splash, u"时钟1"_s)->isActive());
            QVERIFY(timer(*splash, u"时钟2"_s)->isActive());
            QCOMPARE(splash->findChild<QLabel*>(u"标签1"_s)->text(), u"请稍后...正在载入中"_s);
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(m_main);
        QVERIFY(!m_main->isVisible());
        QVERIFY(m_main->parent() == nullptr);
        QCOMPARE(m_splash->mainWindow(), m_main.data());
    }

    void revealHappensOnceAfterOneSecond() {
        SplashWindow& splash = buildSplash();
        QPointer<SplashProgressBar> bar = splash.progressBar();
        splash.show();
        // The progress timer ticks at 10, 20, ... 990 ms, which is 99 ticks of 2 each, giving 198.
        // The one-shot reveal timer, due at 1000 ms, has not fired yet.
        m_clock.advance(999ms);
        QCOMPARE(bar->position(), 99 * 2);
        QVERIFY(!m_main->isVisible());
        QVERIFY(!splash.isRevealed());

        // The last millisecond reaches 1000 ms, where the reveal timer fires and shows the main
        // window.
        m_clock.advance(1ms);
        QVERIFY(m_main->isVisible());
        QVERIFY(splash.isRevealed());
        // Running deferred deletes removes the splash and its child progress bar. Later clock
        // moves then find only null timer pointers, so the main window is not shown a second time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_splash.isNull());
        QVERIFY(bar.isNull());
        m_clock.advance(2000ms);
        QCOMPARE(m_main->timesShown, 1);
        QVERIFY(m_main->isVisible());
    }

    void noTickAfterTheReveal() {
        SplashWindow& splash = buildSplash();
        splash.show();
        // Ten progress ticks at 10 ms each, so the position is 20 when the reveal comes.
        m_clock.advance(100ms);
        // Revealing by hand must stop both timers at once.
        splash.revealMainWindow();
        QCOMPARE(splash.progressBar()->position(), 10 * 2);
        QVERIFY(!timer(splash, u"时钟1"_s)->isActive());
        QVERIFY(!timer(splash, u"时钟2"_s)->isActive());

        // The splash window is still there (its deletion waits for the event loop).
        m_clock.advance(2000ms);
        // The pending deletion has not run, so the splash and its stopped timers are still live.
        // The position stays at 20, and a second reveal shows nothing new.
        QVERIFY(m_splash);
        QCOMPARE(splash.progressBar()->position(), 10 * 2);
        splash.revealMainWindow();
        QCOMPARE(m_main->timesShown, 1);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_splash.isNull());
    }

    void escapeRevealsAtOnce() {
        SplashWindow& splash = buildSplash();
        splash.show();
        // Escape reveals at once, without waiting for the reveal timer.
        QTest::keyClick(&splash, Qt::Key_Escape);
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->timesShown, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_splash.isNull());
        // Moving past 1000 ms finds only deleted timers, which the clock's QPointers skip.
        m_clock.advance(1100ms);  // the reveal timer went with the splash window
        QCOMPARE(m_main->timesShown, 1);
    }

    // However the splash window ends before its reveal, the main window comes out.
    void endingEarlyStillShowsTheMainWindow_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("destroyed") << false;
    }
    void endingEarlyStillShowsTheMainWindow() {
        QFETCH(bool, closed);
        SplashWindow& splash = buildSplash();
        splash.show();
        // close must lead to a deferred deletion, while delete ends the splash at once. Both
        // routes must show the main window exactly once.
        if (closed) {
            splash.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(m_splash.isNull());
        } else {
            delete &splash;
        }
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->timesShown, 1);
    }

    void revealedMainWindowGoesWhenClosed() {
        SplashWindow& splash = buildSplash();
        splash.revealMainWindow();
        // close returns true when the window accepts it, and the deferred deletion that follows
        // makes m_main null.
        QVERIFY(m_main->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_main.isNull());
    }

    void mainWindowThatCannotBeBuilt_data() {
        QTest::addColumn<bool>("throws");
        QTest::newRow("no window") << false;
        QTest::newRow("exception") << true;
    }
    void mainWindowThatCannotBeBuilt() {
        QFETCH(bool, throws);
        // The factory yields nothing or throws. The splash must still be built, with no main
        // window, and a reveal must still end it.
        m_splash = new SplashWindow([throws]() -> std::unique_ptr<QWidget> {
            if (throws) throw std::runtime_error("no window");
            return nullptr;
        });
        QVERIFY(m_splash->mainWindow() == nullptr);
        m_splash->show();
        m_splash->revealMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_splash.isNull());
    }
};

// Builds the QApplication that the widgets need and runs each private slot as a test, with init
// and cleanup around each one.
QTEST_MAIN(SplashWindowTest)
#include "splash_window_test.moc"
