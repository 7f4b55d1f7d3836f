// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Conformance over the BMP Suite, in the folder that TIVRANE_BMP_SUITE names: every
// good file exact against one of its references, every bad one refused or
// decoded the same way twice, and no fewer questionable files exact than
// we reached. Without the suite the check is skipped, except under CI,
// which always has it.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "services/bmp/decoder.h"
#include "tests/support/shown.h"

namespace {

const QString kSuite = qEnvironmentVariable("TIVRANE_BMP_SUITE");

// Questionable files have no one right answer; we match this many of them.
constexpr int kQuestionableExact = 40;

QMap<QString, QStringList> Cases()
{
    QMap<QString, QStringList> cases;
    QFile table(kSuite + "/cases.tsv");
    if (!table.open(QIODevice::ReadOnly))
        return cases;
    table.readLine();
    while (!table.atEnd()) {
        const QStringList fields = QString::fromUtf8(table.readLine()).trimmed().split('\t');
        if (fields.size() == 2)
            cases[fields[0]] = fields[1] == "-" ? QStringList{} : fields[1].split(',');
    }
    return cases;
}

QImage Decode(const QString& path, QString* reason = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    try {
        return bmp::Decode(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    } catch (const bmp::Error& error) {
        if (reason)
            *reason = error.what();
        return {};
    }
}

// Compared as the window shows them, decoded and reference alike.
bool MatchesAReference(const QImage& decoded, const QStringList& references)
{
    const QImage shown = ShownOnWhite(decoded);
    for (const QString& name : references)
        if (shown == ShownOnWhite(QImage(kSuite + "/ref/" + name)))
            return true;
    return false;
}

void AddRows(const QString& folder)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("references");
    const auto cases = Cases();
    for (auto it = cases.begin(); it != cases.end(); ++it)
        if (it.key().startsWith(folder + "/"))
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

} // namespace

class TestBmpSuite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!Cases().isEmpty())
            return;
        // CTest shows the skip by its words; under CI the same absence fails.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(qPrintable("CI always has the BMP Suite, but \"" + kSuite + "\" holds none"));
        QSKIP(qPrintable("BMP Suite not found at \"" + kSuite + "\": conformance check skipped"));
    }

    void goodFileIsExact_data() { AddRows("g"); }
    void goodFileIsExact()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, references);
        QString reason;
        const QImage decoded = Decode(kSuite + "/" + file, &reason);
        QVERIFY2(!decoded.isNull(), qPrintable(reason));
        QVERIFY(MatchesAReference(decoded, references));
    }

    void badFileIsRefusedOrDeterministic_data() { AddRows("b"); }
    void badFileIsRefusedOrDeterministic()
    {
        QFETCH(QString, file);
        // A file that cannot be read would pass as two null pictures.
        QVERIFY(QFile(kSuite + "/" + file).open(QIODevice::ReadOnly));
        const QImage first = Decode(kSuite + "/" + file);
        QCOMPARE(Decode(kSuite + "/" + file), first);
    }

    void questionableFilesKeepTheirScore()
    {
        const auto cases = Cases();
        int total = 0;
        int exact = 0;
        QStringList refused;
        QStringList differ;
        for (auto it = cases.begin(); it != cases.end(); ++it) {
            if (!it.key().startsWith("q/"))
                continue;
            ++total;
            QString reason;
            const QImage decoded = Decode(kSuite + "/" + it.key(), &reason);
            if (decoded.isNull())
                refused << it.key() + " (" + reason + ")";
            else if (MatchesAReference(decoded, it.value()))
                ++exact;
            else
                differ << it.key();
        }
        qInfo("questionable files: %d of %d exact", exact, total);
        qInfo("refused: %s", qPrintable(refused.join(", ")));
        qInfo("decoded, matching no reference: %s", qPrintable(differ.join(", ")));
        QVERIFY(exact >= kQuestionableExact);
    }
};

QTEST_GUILESS_MAIN(TestBmpSuite)
#include "tst_bmp_suite.moc"
