// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_arguments.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class StartArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a command line, program name first, with the absolute file expected when
    // started in "/home/u"; an empty QString means no file. For example "-style" is passed over as
    // an option and "../b.txt" resolves against /home/u to "/home/b.txt".
    void startFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << QStringList{u"kestrune-regex"_s} << QString();
        QTest::newRow("relative, against the folder the program was started in")
            << QStringList{u"kestrune-regex"_s, u"logs/a.txt"_s} << u"/home/u/logs/a.txt"_s;
        QTest::newRow("absolute") << QStringList{u"kestrune-regex"_s, u"/tmp/中文.txt"_s}
                                  << u"/tmp/中文.txt"_s;
        QTest::newRow("options passed over")
            << QStringList{u"kestrune-regex"_s, u"-style"_s, u"../b.txt"_s} << u"/home/b.txt"_s;
        // "--" ends the options, so the following "-x.txt" is taken as a file name even though it
        // starts with a dash.
        QTest::newRow("after --, a name with a dash")
            << QStringList{u"kestrune-regex"_s, u"--"_s, u"-x.txt"_s} << u"/home/u/-x.txt"_s;
    }
    void startFile() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QCOMPARE(kestrune::app::startFile(arguments, u"/home/u"_s), file);
    }

    // The pattern box's edit menu and Yes/No come from Qt; they speak Chinese.
    void qtSpeaksChinese() {
        // The Chinese text for "&Undo" in the "QWidgetTextControl" context is only returned once
        // loadQtTranslations has installed Qt's own catalogs, so its success is checked first.
        QVERIFY(kestrune::app::loadQtTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Undo"), u"撤消(&U)"_s);
    }
};

// QTEST_MAIN creates the application object that qtSpeaksChinese reaches through
// QCoreApplication::instance().
QTEST_MAIN(StartArgumentsTest)
#include "start_arguments_test.moc"
