// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include <vector>

#include "services/bmp/header.h"
#include "services/bmp/huffman.h"
#include "tests/support/huffman_writer.h"

namespace {

// Rows from the top, one letter a pixel: '.' for index 0 (white runs),
// '#' for index 1 (black ones).
QStringList Letters(const QImage& picture)
{
    QStringList rows;
    for (int y = 0; y < picture.height(); ++y) {
        QString row;
        for (int x = 0; x < picture.width(); ++x)
            row += picture.pixelIndex(x, y) == 0 ? '.' : '#';
        rows << row;
    }
    return rows;
}

// From a buffer of the data's exact size, so that a sanitizer sees any
// read past its end; "(decoded)" or the reason it is refused.
QString DecodeInto(const QByteArray& data, bool topDown, QImage& picture)
{
    const std::vector<std::uint8_t> exact(data.begin(), data.end());
    try {
        bmp::DecodeModifiedHuffman(exact, topDown, picture);
    } catch (const bmp::Error& error) {
        return error.what();
    }
    return "(decoded)";
}

QImage Picture(int width, int height)
{
    QImage picture(width, height, QImage::Format_Mono);
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.fill(1); // so that a pixel the decoder does not write shows
    return picture;
}

QString Repeated(char letter, int count)
{
    return QString(count, QChar(letter));
}

} // namespace

Q_DECLARE_METATYPE(bmp::RunColour)

class TestHuffman : public QObject {
    Q_OBJECT

private slots:
    void decodesRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("rows"); // from the top; empty where refused
        QTest::addColumn<QString>("reason");
        const auto good = [](const char* name, int width, const char* words, const QStringList& rows) {
            QTest::newRow(name) << width << words << rows << "(decoded)";
        };
        const auto refused = [](const char* name, int width, const char* words, const char* reason) {
            QTest::newRow(name) << width << words << QStringList{} << reason;
        };
        // Spelled as T.4's tables print the codes: EOL, white 3, black 2,
        // white 3; then white 0, black 1, white 7.
        good("codes as the standard prints them", 8, "bits000000000001 bits1000 bits11 bits1000 "
                                                     "bits000000000001 bits00110101 bits010 bits1111",
             {"...##...", "#......."});
        good("a row that starts black", 8, "eol w0 b8 eol w8 rtc", {"########", "........"});
        good("no EOLs between rows", 8, "w3 b5 w8", {"...#####", "........"});
        good("fill bits before each EOL", 8, "fill5 eol w8 fill3 eol w1 b7 rtc", {"........", ".#######"});
        good("a make-up code and its terminating code", 70, "eol w64 b6 eol w70",
             {Repeated('.', 64) + Repeated('#', 6), Repeated('.', 70)});
        good("make-up codes of both colours, and terminating codes of none after them", 256, "eol w128 b128 eol w192 b64",
             {Repeated('.', 128) + Repeated('#', 128), Repeated('.', 192) + Repeated('#', 64)});
        good("extended make-up codes, and the longest again and again", 5200 + 1800, "eol w1800 b5200 eol w7000",
             {Repeated('.', 1800) + Repeated('#', 5200), Repeated('.', 7000)});
        good("what follows the last row unread", 8, "eol w8 eol w8 bits000000001", {"........", "........"});
        refused("a run past its row", 8, "eol w9 eol w8", "Huffman code runs past a row");
        refused("a make-up code past its row", 100, "eol w128 eol w100", "Huffman code runs past a row");
        refused("a black run past its row", 8, "eol w4 b5 eol w8", "Huffman code runs past a row");
        refused("an EOL within a row", 8, "eol w4 eol w8 eol w8", "bad Huffman code");
        refused("a make-up code with no terminating code", 100, "eol bits11011 eol w100", "bad Huffman code");
        refused("no code of the tables", 8, "eol bits000000001 w8 eol w8", "bad Huffman code");
        refused("data that ends within a code", 8, "eol w3 bits0", "Huffman data ends before the last row");
        refused("data that ends before the last row", 8, "eol w8 rtc", "Huffman data ends before the last row");
        refused("data that ends in fill bits", 8, "eol w8 fill20", "Huffman data ends before the last row");
        refused("no data", 8, "", "Huffman data ends before the last row");
    }

    void decodesRows()
    {
        QFETCH(int, width);
        QFETCH(QString, words);
        QFETCH(QStringList, rows);
        QFETCH(QString, reason);
        QImage picture = Picture(width, 2);

        QCOMPARE(DecodeInto(huffman_writer::Encode(words), true, picture), reason);
        if (!rows.isEmpty())
            QCOMPARE(Letters(picture), rows);
    }

    // What the decoder relies on: a colour's codes are T.4's runs, none
    // begins another, none is longer than 13 bits, and none begins with
    // the 8 zeros that only an end of line does.
    void codeTablesAreDecodable_data()
    {
        QTest::addColumn<bmp::RunColour>("colour");
        QTest::newRow("white") << bmp::RunColour::White;
        QTest::newRow("black") << bmp::RunColour::Black;
    }

    void codeTablesAreDecodable()
    {
        QFETCH(bmp::RunColour, colour);
        const auto codes = bmp::RunCodes(colour);
        std::vector<int> runs;
        for (const bmp::RunCode& code : codes) {
            runs.push_back(code.run);
            QVERIFY(code.bits.size() <= 13);
            QVERIFY(code.bits.find('1') < 8);
            for (const bmp::RunCode& other : codes)
                QVERIFY2(&other == &code || !other.bits.starts_with(code.bits), code.bits.data());
        }
        std::vector<int> expected;
        for (int run = 0; run < 64; ++run)
            expected.push_back(run);
        for (int run = 64; run <= bmp::kLongestMakeUp; run += 64)
            expected.push_back(run);
        QCOMPARE(runs, expected);
    }

    // Every code of each colour, each at another bit of its byte than the
    // last, in one row, and the rows bottom row first as files mostly store
    // them.
    void decodesEveryCodeBottomRowFirst()
    {
        QString words = "eol";
        QString expected;
        int width = 0;
        for (const bmp::RunCode& code : bmp::RunCodes(bmp::RunColour::White)) {
            if (code.run == 0)
                continue;
            words += QString(" w%1 b%1").arg(code.run);
            expected += Repeated('.', code.run) + Repeated('#', code.run);
            width += 2 * code.run;
        }
        QImage picture = Picture(width, 2);

        QCOMPARE(DecodeInto(huffman_writer::Encode(words + " eol w0 b" + QString::number(width)), false, picture),
                 QString("(decoded)"));
        QCOMPARE(Letters(picture), QStringList({Repeated('#', width), expected}));
    }
};

QTEST_GUILESS_MAIN(TestHuffman)
#include "tst_huffman.moc"
