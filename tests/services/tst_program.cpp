// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <iostream>
#include <sstream>

#include "services/fatal_error.h"
#include "services/program.h"
#include "window/main_window.h"

namespace {

std::vector<std::string> dialogs;
void RecordDialog(QWidget*, const std::string& message)
{
    dialogs.push_back(message);
}

void FailTick()
{
    throw services::PictureError("cannot open picture \"Pic1002.bmp\": no such file");
}

void OpenTheWindow()
{
    services::Window& window = services::MainWindow();
    window.SetWindowState(services::WindowState::Normal);
    window.Show();
}

void OpenTheWindowThenFail()
{
    OpenTheWindow();
    throw services::PictureError("cannot open picture \"Pic1001.bmp\": no such file");
}

services::WindowDefinition MainWindowTickingInto(void (*onTick)())
{
    services::WindowDefinition definition = window::MainWindow;
    definition.timer.onTick = onTick;
    return definition;
}

// Standard error, captured while it lives.
class CapturedErrors {
public:
    CapturedErrors()
        : m_saved(std::cerr.rdbuf(m_text.rdbuf()))
    {
    }
    ~CapturedErrors() { std::cerr.rdbuf(m_saved); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_saved;
};

int argc = 1;
char name[] = "tivrane";
char* argv[] = {name, nullptr};

} // namespace

// Each case makes its own Program, and with it its own QApplication.
class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dialogs.clear();
        services::SetErrorDialog(RecordDialog);
    }

    void firstCallMakesTheWindowHidden()
    {
        services::Program program(argc, argv, window::MainWindow);
        QVERIFY(!program.mainWindow());

        services::Window& window = services::MainWindow();

        QCOMPARE(program.mainWindow(), &window);
        QVERIFY(!program.mainWindow()->isVisible());
        QVERIFY(program.mainWindow()->timer().isActive());
        QCOMPARE(&services::MainWindow(), &window);
    }

    void failingStartUpIsReportedOnceAndEndsWithStatus1()
    {
        services::Program program(argc, argv, window::MainWindow);
        CapturedErrors errors;

        QCOMPARE(program.Run(OpenTheWindowThenFail), 1);

        QCOMPARE(dialogs, std::vector<std::string>{"cannot open picture \"Pic1001.bmp\": no such file"});
        QCOMPARE(errors.text(), std::string("tivrane: cannot open picture \"Pic1001.bmp\": no such file\n"));
        QVERIFY(!program.mainWindow()->timer().isActive());
    }

    void theDialogSaysWhatFailedAndWhatTheProgramLooksFor()
    {
        services::SetErrorDialog(nullptr);
        services::Program program(argc, argv, window::MainWindow);
        CapturedErrors errors;
        QString title, text, help;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            help = box->informativeText();
            box->accept();
        });

        QCOMPARE(program.Run(OpenTheWindowThenFail), 1);

        QCOMPARE(title, QString("Tivrane"));
        QCOMPARE(text, QString(R"(cannot open picture "Pic1001.bmp": no such file)"));
        QCOMPARE(help, QString("Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."));
    }

    void failingTickIsReportedOnceAndEndsTheEventLoopWithStatus1()
    {
        const auto definition = MainWindowTickingInto(FailTick);
        services::Program program(argc, argv, definition);
        CapturedErrors errors;

        QCOMPARE(program.Run(OpenTheWindow), 1);

        QCOMPARE(dialogs, std::vector<std::string>{"cannot open picture \"Pic1002.bmp\": no such file"});
        QCOMPARE(errors.text(), std::string("tivrane: cannot open picture \"Pic1002.bmp\": no such file\n"));
        QVERIFY(!program.mainWindow()->timer().isActive());
    }
};

QTEST_APPLESS_MAIN(TestProgram)
#include "tst_program.moc"
