/*
 * Passes each operation on to a PictureWindow that window() builds once, so even a size set before
 * Show() creates it; sizes turn from twips to pixels on the way.
 */
#include "defined_window.h"

#include "twips.h"

namespace services {

// Only a reference is kept, so the definition must still exist when the first operation builds the
// window.
DefinedWindow::DefinedWindow(const WindowDefinition& definition)
    : m_definition(definition)
{
}

DefinedWindow::~DefinedWindow() = default;

PictureWindow& DefinedWindow::window()
{
    if (!m_window)
        m_window = std::make_unique<PictureWindow>(m_definition);
    return *m_window;
}

void DefinedWindow::SetWindowState(WindowState state)
{
    window().setState(state);
}

void DefinedWindow::SetWidth(Twips outerWidth)
{
    window().setOuterWidth(PixelsFromTwips(outerWidth));
}

void DefinedWindow::SetHeight(Twips outerHeight)
{
    window().setOuterHeight(PixelsFromTwips(outerHeight));
}

void DefinedWindow::Show()
{
    window().show();
}

void DefinedWindow::SetPicture(Picture picture)
{
    window().setPicture(std::move(picture));
}

void DefinedWindow::Refresh()
{
    window().repaint();
}

} // namespace services
