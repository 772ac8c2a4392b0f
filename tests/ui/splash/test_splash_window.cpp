// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "splash_progress_bar.h"
#include "splash_window.h"
#include "stand_in_main_window.h"
#include "window_placement.h"

using namespace Qt::StringLiterals;
using kestrune::ui::SplashProgressBar;
using kestrune::ui::SplashWindow;

// The same checks as the manual-clock test, but on the window's real timers and wall-clock waits.
// Timing checks therefore bound positions and visibility instead of comparing exact values.
class SplashWindowTest : public QObject {
    Q_OBJECT

private:
    // The splash window deletes itself after the reveal; a test that ends earlier deletes it.
    QPointer<SplashWindow> m_splash;
    QPointer<StandInMainWindow> m_main;

    SplashWindow& buildSplash(std::function<void()> whileBuildingMain = {}) {
        // No timer factory is passed, so the window runs on real timers. whileBuildingMain still
        // runs during the SplashWindow constructor.
        m_splash = new SplashWindow(standInFactory(m_main, std::move(whileBuildingMain)));
        return *m_splash;
    }

private slots:
    // Deletes only the windows still alive, then runs pending deferred deletes so that none
    // outlive the test.
    void cleanup() {
        delete m_splash;
        delete m_main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The same rows as the manual-clock test. For example, (768 - 292) / 2 = 238 for the main
    // window, and (201 - 250) / 2 = -24.5 truncated to -24.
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
        QCOMPARE(splash.pos(), kestrune::ui::centredTopLeft(screen->size(), QSize(380, 250)));
        // The outer size, frame included (the offscreen platform draws a frame too).
        QCOMPARE(splash.frameGeometry().size(), QSize(380, 250));
        QCOMPARE(splash.frameGeometry().topLeft(),
                 kestrune::ui::centredTopLeft(screen->size(), QSize(380, 250)));
        QVERIFY(splash.windowTitle().isEmpty());
        const Qt::WindowFlags flags = splash.windowFlags();
        // The title hint is off, the frame is kept, and there is no close button.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    }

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
        // The earlier 7 must be overwritten by each row, clamping included.
        bar.setPosition(7);
        bar.setPosition(written);
        QCOMPARE(bar.position(), stored);
        QCOMPARE(bar.value(), shown);
    }

    void ticksFillTheBar_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        // Two per tick: 50 ticks store 100, still below the top of 101, while 51 ticks store 102
        // but show 101.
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
        // Driven by hand. No events are processed inside this loop, so the real progress timer
        // cannot add ticks of its own.
        for (int i = 0; i < ticks; ++i) splash.advanceProgress();
        QCOMPARE(splash.progressBar()->position(), stored);
        QCOMPARE(splash.progressBar()->value(), shown);
    }

    // The main window is built inside the splash window's construction: the splash window
    // then exists hidden, with its controls and both timers running.
    void mainWindowIsBuiltBehindTheHiddenSplash() {
        bool checked = false;
        buildSplash([&checked] {
            SplashWindow* splash = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<SplashWindow*>(window)) splash = found;
            }
            QVERIFY(splash != nullptr);
            QVERIFY(!splash->isVisible());
            // Here the timers are looked up as QTimer by object name, and both must already be
            // running before the splash is shown.
            QVERIFY(splash->findChild<QTimer*>(u"时钟1"_s)->isActive());
            QVERIFY(splash->findChild<QTimer*>(u"时钟2"_s)->isActive());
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
        QElapsedTimer sinceBuilt;
        // Started before construction, so elapsed counts the whole life of the splash and its
        // timers.
        sinceBuilt.start();
        SplashWindow& splash = buildSplash();
        QPointer<SplashProgressBar> bar = splash.progressBar();
        splash.show();
        QTest::qWait(500);
        // Half a second of events must have moved the progress bar at least once.
        QVERIFY(bar->position() > 0);
        // The reveal comes 1000 ms after construction, so the check is skipped when a slow run has
        // already come close to that point.
        if (sinceBuilt.elapsed() < 950) QVERIFY(!m_main->isVisible());

        // Waits up to 5 s for the reveal.
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isVisible(), 5000);
        // The wait may already have run the splash's deferred deletion, so either outcome is
        // accepted.
        QVERIFY(m_splash.isNull() || m_splash->isRevealed());
        QTRY_VERIFY(m_splash.isNull());
        // The bar was a child of the splash and went with it.
        QVERIFY(bar.isNull());
        // Another 1200 ms, longer than the reveal period, must not show the main window a second
        // time.
        QTest::qWait(1200);
        QCOMPARE(m_main->timesShown, 1);
        QVERIFY(m_main->isVisible());
    }

    void noTickAfterTheReveal() {
        SplashWindow& splash = buildSplash();
        splash.show();
        QTest::qWait(100);
        splash.revealMainWindow();
        // Read after the reveal stopped both timers; at least one tick must have come during the
        // 100 ms wait.
        const int position = splash.progressBar()->position();
        QVERIFY(position > 0);
        QVERIFY(!splash.findChild<QTimer*>(u"时钟1"_s)->isActive());
        QVERIFY(!splash.findChild<QTimer*>(u"时钟2"_s)->isActive());

        // Keep the splash window alive (deferred deletes wait at this level) and let time pass.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // After 100 ms of events the position must not have moved, and a second reveal must not
        // show the main window again.
        QVERIFY(m_splash);
        QCOMPARE(splash.progressBar()->position(), position);
        splash.revealMainWindow();
        QCOMPARE(m_main->timesShown, 1);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_splash.isNull());
    }

    void escapeRevealsAtOnce() {
        SplashWindow& splash = buildSplash();
        splash.show();
        // Escape reveals at once, well before the reveal timer's 1000 ms.
        QTest::keyClick(&splash, Qt::Key_Escape);
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->timesShown, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_splash.isNull());
        QTest::qWait(1100);  // the reveal timer went with the splash window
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
        if (closed) {
            // close leads to a deferred deletion, which sendPostedEvents runs; the other row
            // deletes the splash directly.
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
        // Accepting the close must lead to the main window's deferred deletion.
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
        // A factory that yields nothing or throws; construction must still succeed, leaving no
        // main window.
        m_splash = new SplashWindow([throws]() -> std::unique_ptr<QWidget> {
            if (throws) throw std::runtime_error("no window");
            return nullptr;
        });
        QVERIFY(m_splash->mainWindow() == nullptr);
        m_splash->show();
        // Revealing with no main window must still end the splash.
        m_splash->revealMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_splash.isNull());
    }
};

// Creates the QApplication and runs each private slot as a test, with cleanup after each one.
QTEST_MAIN(SplashWindowTest)
#include "test_splash_window.moc"
