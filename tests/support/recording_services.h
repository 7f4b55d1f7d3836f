// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/bmp/picture.h"
#include "services/services.h"

// Stands in for the window and picture services, which the animation's
// tests link in place of the program's: while one lives, it is the main
// window and the picture reader, writes every operation into a log, and
// reads only the frame files it is told exist. Each picture it hands out
// remembers the name it was read from. Include it in one file of a test.
class RecordingServices : public services::Window {
public:
    RecordingServices() { current = this; }
    ~RecordingServices() override { current = nullptr; }
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    static inline RecordingServices* current = nullptr;

    std::vector<std::string> log;
    std::set<std::string> files;
    services::Picture shown;

    std::string nameOf(const services::Picture& picture) const
    {
        const auto found = m_names.find(picture.get());
        return found == m_names.end() ? std::string("(none)") : found->second;
    }

    services::Picture OpenPicture(const std::string& fileName)
    {
        log.push_back("OpenPicture " + fileName);
        if (!files.contains(fileName))
            throw services::PictureError("cannot open picture \"" + fileName + "\": no such file");
        auto picture = std::make_shared<const bmp::Picture>();
        m_names[picture.get()] = fileName;
        return picture;
    }

    void SetWindowState(services::WindowState state) override
    {
        log.push_back("SetWindowState " + std::to_string(static_cast<int>(state)));
    }
    void SetWidth(services::Twips width) override { log.push_back("SetWidth " + Number(width)); }
    void SetHeight(services::Twips height) override { log.push_back("SetHeight " + Number(height)); }
    void Show() override { log.push_back("Show"); }
    void SetPicture(services::Picture picture) override
    {
        log.push_back("SetPicture " + nameOf(picture));
        shown = std::move(picture);
    }
    void Refresh() override { log.push_back("Refresh"); }

private:
    // Sizes are whole twips; a fraction would show as one.
    static std::string Number(float value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    std::map<const bmp::Picture*, std::string> m_names;
};

namespace services {

Window& MainWindow()
{
    return *RecordingServices::current;
}

Picture OpenPicture(const std::string& fileName)
{
    return RecordingServices::current->OpenPicture(fileName);
}

} // namespace services
