// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <stdexcept>
#include <string>

class QImage;

namespace services {

// A decoded picture, shared: the window keeps the one it shows.
using Picture = std::shared_ptr<const QImage>;

using Twips = float;

enum class WindowState : int { Normal = 0, Maximized = 2 };

// A picture file that is missing, unreadable or no picture.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operations on a window. The first one applied creates the window,
// hidden, from its definition.
class Window {
public:
    virtual ~Window() = default;
    virtual void SetWindowState(WindowState state) = 0;
    virtual void SetWidth(Twips outerWidth) = 0;
    virtual void SetHeight(Twips outerHeight) = 0;
    virtual void Show() = 0;
    virtual void SetPicture(Picture picture) = 0;
    virtual void Refresh() = 0;
};

// What the animation asks of the platform. The program installs the Qt
// implementation; tests install a recording stand-in.
class Services {
public:
    virtual ~Services() = default;
    virtual Window& MainWindow() = 0;
    // Reads a picture file; a plain name resolves against the current
    // directory. Throws PictureError.
    virtual Picture OpenPicture(const std::string& fileName) = 0;
};

void Install(Services& services);

Window& MainWindow();
Picture OpenPicture(const std::string& fileName);

} // namespace services
