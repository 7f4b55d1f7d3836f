// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace bmp {
struct Picture;
}

// The window and picture services the animation calls. The program
// defines MainWindow() and OpenPicture(); the animation's tests link a
// recording stand-in that defines them instead. MainWindow() and
// GiveUpShownPicture() are the application shell's, above the services,
// which call them without including it.
namespace services {

// A decoded picture, shared: the window keeps the one it shows.
using Picture = std::shared_ptr<const bmp::Picture>;

using Twips = float;

// The display ratio the program's sizes are written for.
inline constexpr std::int16_t kTwipsPerPixel = 15;

inline int PixelsFromTwips(Twips twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

enum class WindowState : int { Normal = 0, Maximized = 2 };

// A picture file that is missing, unreadable or no picture.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operations on a window.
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

// The program's only window. The first call creates it, hidden, from its
// stored definition, with its timer running.
Window& MainWindow();

// Gives up the picture the main window shows, if it has been made, so that
// a frame too large to be held beside it can be read; until it is given
// the next, the window shows its background.
void GiveUpShownPicture();

// Reads a picture file; a plain name resolves against the current
// directory. Throws PictureError, naming the file, the folder a plain name
// was looked up in, and the reason:
// cannot open picture "NAME" in FOLDER: reason.
Picture OpenPicture(const std::string& fileName);

} // namespace services
