#include "program.h"

#include <exception>

#include "fatal_error.h"
#include "picture_file.h"

namespace services {

Program::Program(int& argc, char** argv, const WindowDefinition& mainWindow)
    : m_application(argc, argv)
    , m_mainWindow(mainWindow)
{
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
