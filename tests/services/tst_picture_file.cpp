#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "services/picture_file.h"

namespace {

QString ReasonFor(const std::string& fileName)
{
    try {
        services::ReadPicture(fileName);
    } catch (const services::PictureError& error) {
        return error.what();
    }
    return "(read)";
}

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir::setCurrent(m_folder.path()));
    }

    void readsAFrameFromTheCurrentFolder()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(qRgb(10, 20, 30));
        QVERIFY(image.save("Pic1001.bmp", "BMP"));

        const services::Picture picture = services::ReadPicture("Pic1001.bmp");

        QCOMPARE(*picture, image);
    }

    void namesTheFileAndTheReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << R"(cannot open picture "Pic1001.bmp": no such file)";
        QTest::newRow("a folder") << R"(cannot open picture "Pic1001.bmp": is a directory)";
        QTest::newRow("a PNG by another name") << R"(cannot open picture "Pic1001.bmp": not a BMP file)";
        QTest::newRow("truncated") << R"(cannot open picture "Pic1001.bmp": file is truncated)";
        QTest::newRow("unreadable") << R"(cannot open picture "Pic1001.bmp": permission denied)";
    }

    void namesTheFileAndTheReason()
    {
        QFETCH(QString, reason);
        const QString row = QTest::currentDataTag();
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (row == "a folder") {
            QVERIFY(QDir().mkdir("Pic1001.bmp"));
        } else if (row == "a PNG by another name") {
            QVERIFY(image.save("Pic1001.bmp", "PNG"));
        } else if (row == "truncated" || row == "unreadable") {
            QVERIFY(image.save("Pic1001.bmp", "BMP"));
            if (row == "truncated")
                QVERIFY(QFile::resize("Pic1001.bmp", 100));
            else if (geteuid() == 0)
                QSKIP("root reads any file");
            else
                QVERIFY(QFile::setPermissions("Pic1001.bmp", QFileDevice::WriteOwner));
        }

        QCOMPARE(ReasonFor("Pic1001.bmp"), reason);
    }

    void cleanup()
    {
        QFile::setPermissions("Pic1001.bmp", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove("Pic1001.bmp");
        QDir().rmdir("Pic1001.bmp");
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picture_file.moc"
