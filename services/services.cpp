#include "services.h"

namespace services {

namespace {
Services* installed = nullptr;
}

void Install(Services& services)
{
    installed = &services;
}

Window& MainWindow()
{
    return installed->MainWindow();
}

Picture OpenPicture(const std::string& fileName)
{
    return installed->OpenPicture(fileName);
}

} // namespace services
