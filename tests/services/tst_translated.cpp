// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include <string>

#include "services/translated.h"

// A text with no translation installed comes as written, so the texts
// here stand for what a translation could make of a sentence.
class TestTranslated : public QObject {
    Q_OBJECT

private slots:
    // Each place takes the value of its number, wherever it stands: a
    // language may put the second before the first, or name one twice.
    void fillsEachPlaceByItsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("in order") << "%1 to %2" << "first to second";
        QTest::newRow("the second first") << "%2 from %1" << "second from first";
        QTest::newRow("one twice") << "%1, %2 and %1" << "first, second and first";
        QTest::newRow("a value that holds a place") << "%3 then %1" << "%2 then first";
        QTest::newRow("a place with no value") << "%1 and %4" << "first and %4";
        QTest::newRow("a percent sign alone") << "100% of %2" << "100% of second";
    }

    void fillsEachPlaceByItsNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        const std::string source = text.toStdString();
        const std::string said = services::Translated("TestTranslated", source.c_str()).With({"first", "second", "%2"});
        QCOMPARE(QString::fromStdString(said), filled);
    }
};

QTEST_APPLESS_MAIN(TestTranslated)
#include "tst_translated.moc"
