// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "main_window_owner.h"

#include <QApplication>

#include <exception>
#include <stdexcept>

#include "fatal_error.h"

namespace app {

namespace {

// The owner that lives, for the operations that are called without one:
// the services' seam and the timer's tick, a plain function.
MainWindowOwner* liveOwner = nullptr;

MainWindowOwner& LiveOwner()
{
    if (!liveOwner)
        throw std::logic_error("the main window was used before it was defined");
    return *liveOwner;
}

} // namespace

MainWindowOwner::MainWindowOwner(const services::WindowDefinition& definition)
    : m_definition(definition), m_tickAsDefined(definition.timer.onTick)
{
    if (liveOwner)
        throw std::logic_error("the main window has an owner already");
    m_definition.timer.onTick = TickEndingOnError;
    liveOwner = this;
}

MainWindowOwner::~MainWindowOwner()
{
    m_window.reset();
    liveOwner = nullptr;
}

services::PictureWindow& MainWindowOwner::Window()
{
    if (!m_window)
        m_window = std::make_unique<services::PictureWindow>(m_definition);
    return *m_window;
}

void MainWindowOwner::GiveUpShownPicture()
{
    if (m_window)
        m_window->SetPicture(nullptr);
}

bool MainWindowOwner::RunEndingOnError(void (*work)())
{
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        if (m_window)
            m_window->stopTimer();
        QWidget* const parent = MadeWidget();
        const QString help = parent ? QString::fromStdString(m_definition.description()) : QString();
        ReportFatalError(parent, help, error.what());
        QApplication::exit(kFailureStatus);
        return false;
    }
}

void MainWindowOwner::TickEndingOnError()
{
    MainWindowOwner& owner = LiveOwner();
    owner.RunEndingOnError(owner.m_tickAsDefined);
}

} // namespace app

// The services' seam, which the program defines here.
namespace services {

Window& MainWindow()
{
    return app::LiveOwner().Window();
}

void GiveUpShownPicture()
{
    if (app::liveOwner)
        app::liveOwner->GiveUpShownPicture();
}

} // namespace services
