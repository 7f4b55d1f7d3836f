#include "program.h"

#include <QIcon>

#include <exception>

#include "fatal_error.h"
#include "picture_file.h"

namespace services {

namespace {
constexpr const char* kApplicationName = "tivrane";
constexpr const char* kIcon = ":/tivrane.svg";
} // namespace

Program::Program(int& argc, char** argv, const WindowDefinition& mainWindow)
    : m_application(argc, argv)
    , m_mainWindow(mainWindow)
{
    QApplication::setApplicationName(kApplicationName);
    QApplication::setApplicationVersion(TIVRANE_VERSION);
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(kApplicationName);
    QApplication::setWindowIcon(QIcon(kIcon));
    Install(*this);
}

int Program::Run(void (*startUp)())
{
    try {
        startUp();
    } catch (const std::exception& error) {
        PictureWindow* window = m_mainWindow.created();
        if (window)
            window->stopTimer();
        ReportFatalError(window, error.what());
        return 1;
    }
    return QApplication::exec();
}

Window& Program::MainWindow()
{
    return m_mainWindow;
}

Picture Program::OpenPicture(const std::string& fileName)
{
    return ReadPicture(fileName);
}

} // namespace services
