#pragma once

#include <memory>

#include "picture_window.h"
#include "services.h"
#include "window_definition.h"

namespace services {

// A window known by its definition; the first operation on it creates it.
class DefinedWindow : public Window {
public:
    explicit DefinedWindow(const WindowDefinition& definition);
    ~DefinedWindow() override;

    void SetWindowState(WindowState state) override;
    void SetWidth(Twips outerWidth) override;
    void SetHeight(Twips outerHeight) override;
    void Show() override;
    void SetPicture(Picture picture) override;
    void Refresh() override;

    // The window, if an operation has created it yet.
    PictureWindow* created() const { return m_window.get(); }

private:
    PictureWindow& window();

    const WindowDefinition& m_definition;
    std::unique_ptr<PictureWindow> m_window;
};

} // namespace services
