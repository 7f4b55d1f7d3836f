// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The translations: every one complete and fit to stand in for its
// English, and the report and the dialog in the language asked for.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/before_qt.h"
#include "app/fatal_error.h"
#include "services/picture_window.h"
#include "services/services.h"
#include "services/translated.h"
#include "app/translations.h"
#include "window/main_window.h"

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete", or none
};

// Gives an empty list both for a file that cannot be opened and for XML that breaks off or is
// malformed, so the caller's one check for emptiness covers both.
QList<Message> Messages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A context's name stands ahead of its messages, so the last name read holds for those
        // that follow until the next one.
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"message")
            messages.append({context, {}, {}, {}});
        else if (xml.name() == u"source" && !messages.isEmpty())
            messages.last().source = xml.readElementText();
        else if (xml.name() == u"translation" && !messages.isEmpty()) {
            // The attributes go first: readElementText() moves the reader on to the end tag, which
            // has none.
            messages.last().type = xml.attributes().value("type").toString();
            // A child element inside the text counts as an XML error here, and so empties the
            // whole result.
            messages.last().translation = xml.readElementText();
        }
    }
    return xml.hasError() ? QList<Message>{} : messages;
}

// The places a text fills, each as often as it stands there.
QStringList Places(const QString& text)
{
    QStringList places;
    // One digit is matched, so a text with "%2 in %1, %1" gives %2, %1, %1.
    for (const auto& match : QRegularExpression(R"(%[1-9])").globalMatch(text))
        places.append(match.captured());
    // Sorted, because a translation may put the places in another order; a missing or doubled one
    // still shows.
    places.sort();
    return places;
}

void RemoveTranslations()
{
    // findChildren() returns a list of its own, so deleting the children does not disturb the
    // loop. It finds just the translators that have the application as an ancestor.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Languages that have no translation of ours, as many as LANGUAGE keeps.
QByteArrayList Untranslated()
{
    // first() must not be asked for more than the list holds: with 17 codes here, a larger
    // kMostLanguages needs more of them. A language that gains a translation has to leave the
    // list, or the rows built on it fail.
    return QByteArrayList{"it", "nl", "pt", "ja", "pl", "sv", "da", "fi", "cs",
                          "hu", "ru", "tr", "ko", "zh", "el", "nb", "uk"}
        .first(qsizetype(app::kMostLanguages));
}

// A text as a process started with this environment says it: Qt reads the
// user's languages once, at their first use, so each start is a child's.
QString SaidWith(const QByteArray& language, const QByteArray& lcAll)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        // Both variables are set ahead of PrepareForQt(), which trims LANGUAGE, and of
        // InstallTranslations(), which picks by what is left. Being set in the child, they leave
        // the test's own environment alone.
        qputenv("LANGUAGE", language);
        qputenv("LC_ALL", lcAll);
        app::PrepareForQt();
        app::InstallTranslations();
        const std::string said = services::Translated("BeforeQt", "lost the connection to the display");
        const bool written = ::write(pipe[1], said.data(), said.size()) == ssize_t(said.size());
        // _Exit() skips the exit handlers and static destructors the child has inherited from the
        // test process. A short write becomes status 1.
        std::_Exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    QByteArray said;
    // End of file gives 0 and ends the loop; it comes only because the parent has closed its own
    // writing end above. An error's -1 is not zero, so it enters the body and is sorted out there.
    for (char block[4096]; const ssize_t count = ::read(pipe[0], block, sizeof block);) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        said.append(block, count);
    }
    ::close(pipe[0]);
    int status = 0;
    // A child that was killed or reported failure voids what was read; the empty text matches no
    // row's expectation.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return QString::fromUtf8(said);
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void everyTranslationIsCompleteAndFillsTheSamePlaces_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"de", "es", "fr"})
            QTest::newRow(language) << language;
    }

    void everyTranslationIsCompleteAndFillsTheSamePlaces()
    {
        QFETCH(QString, language);
        const QList<Message> messages = Messages(QString(TIVRANE_TRANSLATIONS) + "/tivrane_" + language + ".ts");
        // Without this, an unreadable file would pass, as the loop would have nothing to check.
        QVERIFY(!messages.isEmpty());
        for (const Message& message : messages) {
            const QString what = message.context + ": " + message.source;
            // A finished message has no type, so entries marked vanished or obsolete fail here too
            // and must be removed from the file.
            QVERIFY2(message.type.isEmpty() && !message.translation.isEmpty(), qPrintable(what));
            QVERIFY2(Places(message.translation) == Places(message.source), qPrintable(what));
            // A script finds the file's name between straight quotes.
            QVERIFY2(!message.source.contains("\"%1\"") || message.translation.contains("\"%1\""), qPrintable(what));
        }
    }

    void theReportAndTheDialogSpeakTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("button");
        QTest::newRow("C") << "C" << R"(cannot open picture "Pic1001.bmp" in %1: no such file)"
                           << "Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."
                           << "OK";
        // A region with no translation of its own takes its language's.
        for (const char* german : {"de_DE", "de_AT"})
            QTest::newRow(german) << german
                                  << R"(Bild "Pic1001.bmp" in %1 kann nicht geöffnet werden: Datei nicht gefunden)"
                                  << "Tivrane spielt die Bilder Pic1001.bmp bis Pic1040.bmp aus dem Ordner ab, in dem "
                                     "es gestartet wird."
                                  << "OK";
        QTest::newRow("fr_FR") << "fr_FR" << R"(impossible d'ouvrir l'image "Pic1001.bmp" dans %1 : fichier introuvable)"
                               << "Tivrane joue les images Pic1001.bmp à Pic1040.bmp du dossier dans lequel il est lancé."
                               << "OK";
        // Qt's own translation names the button.
        QTest::newRow("es_ES") << "es_ES" << R"(no se puede abrir la imagen "Pic1001.bmp" en %1: no existe el archivo)"
                               << "Tivrane reproduce los fotogramas Pic1001.bmp a Pic1040.bmp de la carpeta en la que se "
                                  "inicia."
                               << "Aceptar";
    }

    void theReportAndTheDialogSpeakTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, report);
        QFETCH(QString, help);
        QFETCH(QString, button);
        // Comes before the picture is opened, since the failure's text is compared in the language
        // installed here.
        app::InstallTranslations(QLocale(locale));
        QTemporaryDir folder;
        // The new folder is empty, which makes the open below fail for want of the file.
        QVERIFY(QDir::setCurrent(folder.path()));

        // Stays empty if nothing is thrown, and then fails the comparison with the report.
        QString error;
        try {
            services::OpenPicture("Pic1001.bmp");
        } catch (const services::PictureError& failure) {
            error = QString::fromStdString(failure.what());
        }
        services::PictureWindow window(window::MainWindowDefinition);
        const auto box = app::ErrorBox(&window.widget(), QString::fromStdString(window::MainWindowDefinition.description()), error.toStdString());

        // The working directory is asked for again, because its path differs from the folder's
        // where that lies behind a symbolic link.
        QCOMPARE(error, report.arg(QDir::currentPath()));
        QCOMPARE(box->informativeText(), help);
        // The ampersand marks the button's shortcut key: "&OK" is compared as "OK".
        QCOMPARE(box->button(QMessageBox::Ok)->text().remove('&'), button);
        // The line keeps its shape for scripts in every language.
        QVERIFY(QString::fromStdString(app::ReportLine(error.toStdString())).startsWith("tivrane: "));
    }

    // The first of the user's languages that has a translation wins, as
    // far down LANGUAGE as it keeps entries; without LANGUAGE, LC_ALL.
    void theFirstLanguageWithATranslationWins_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QString>("said");
        const QString english = "lost the connection to the display";
        const QString french = "connexion à l'écran perdue";
        const QByteArrayList untranslated = Untranslated();
        // One fewer than LANGUAGE keeps, so an entry added after these is the last to be kept,
        // while one added after the full list is dropped.
        const QByteArray kept = untranslated.first(untranslated.size() - 1).join(':');
        QTest::newRow("the first with one") << QByteArray("it:fr:de") << QByteArray("C.UTF-8") << french;
        QTest::newRow("the last entry kept") << kept + ":fr" << QByteArray("C.UTF-8") << french;
        QTest::newRow("past the entries kept") << untranslated.join(':') + ":fr" << QByteArray("C.UTF-8") << english;
        // The 30,000 copies of "it" and the one that opens the kept list count as a single entry,
        // which leaves "fr" the last place.
        QTest::newRow("duplicates take no place")
            << QByteArray("it:").repeated(30000) + kept + ":fr" << QByteArray("C.UTF-8") << french;
        QTest::newRow("LANGUAGE before LC_ALL") << QByteArray("fr") << QByteArray("de_DE.UTF-8") << french;
        // A lone colon holds nothing but empty entries, so no language is left in LANGUAGE and
        // LC_ALL decides.
        QTest::newRow("LC_ALL without LANGUAGE")
            << QByteArray(":") << QByteArray("de_DE.UTF-8") << QString("die Verbindung zur Anzeige ist verloren");
    }

    void theFirstLanguageWithATranslationWins()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, lcAll);
        QFETCH(QString, said);

        QCOMPARE(SaidWith(language, lcAll), said);
    }

    // Qt Test calls this after each data row, failed ones included, so a row's translators cannot
    // colour the next.
    void cleanup() { RemoveTranslations(); }
};

// The window and the message box are widgets, so this main, which makes a QApplication, is needed
// rather than the guiless one.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
