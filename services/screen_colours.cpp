// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "screen_colours.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <xcb/xcb.h>

namespace services {

namespace {

// A profile longer than the decoder would read from a file is not taken.
constexpr std::uint32_t kMostProfileWords = bmp::kMaxProfileBytes / 4;

// The root window's profile, heard of among Qt's events and so kept on
// its thread.
class RootProfile : public QAbstractNativeEventFilter {
public:
    RootProfile(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom)
        : m_connection(connection)
        , m_root(root)
        , m_atom(atom)
    {
    }

    // Any client may change the property a thousand times a second: it is
    // read again only when a frame asks for it after a change, and a
    // target made again only when its bytes are new.
    const bmp::Target& colours()
    {
        if (m_changed) {
            m_changed = false;
            ask();
        }
        if (m_asked) {
            const QByteArray profile = answer();
            if (profile != m_profile) {
                m_profile = profile;
                m_colours = profile.isEmpty() ? bmp::Target() : bmp::Target(profile);
            }
        }
        return m_colours;
    }

    // Asks for the property, whose answer the next frame takes. Asked at
    // start, the answer comes while Qt starts: a round trip made once the
    // window is shown waits behind the server's mapping of it (5 ms when
    // measured).
    void ask()
    {
        if (m_asked)
            xcb_discard_reply(m_connection, m_asked->sequence);
        m_asked = xcb_get_property(m_connection, 0, m_root, m_atom, XCB_GET_PROPERTY_TYPE_ANY, 0, kMostProfileWords);
        xcb_flush(m_connection);
    }

    // Qt watches the root window's properties itself, so a change reaches
    // us among its events.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        constexpr std::uint8_t kSentByClient = 0x80;
        if ((event->response_type & ~kSentByClient) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == m_root && change->atom == m_atom)
            m_changed = true;
        return false;
    }

    // Adds property changes to what this client hears of the root window,
    // keeping what Qt asked for.
    void listen() const
    {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr),
            &std::free);
        if (!attributes || (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE))
            return;
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    }

private:
    // None where the property is not there or not a profile's bytes.
    QByteArray answer()
    {
        const xcb_get_property_cookie_t cookie = *m_asked;
        m_asked.reset();
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->format != 8 || reply->bytes_after != 0)
            return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return QByteArray(bytes, xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_atom;
    bool m_changed = false;
    std::optional<xcb_get_property_cookie_t> m_asked;
    QByteArray m_profile;
    bmp::Target m_colours;
};

// One for each application, whose display connection it keeps.
std::unique_ptr<RootProfile> rootProfile;

std::unique_ptr<RootProfile> FindRootProfile()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    int screen = 0, display = 0;
    char* host = nullptr;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    if (roots.rem == 0)
        return nullptr;
    const std::string name = screen == 0 ? "_ICC_PROFILE" : "_ICC_PROFILE_" + std::to_string(screen);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                              nullptr),
        &std::free);
    if (!atom)
        return nullptr;
    return std::make_unique<RootProfile>(connection, roots.data->root, atom->atom);
}

} // namespace

const bmp::Target& ScreenColours()
{
    static const bmp::Target srgb;
    return rootProfile ? rootProfile->colours() : srgb;
}

void WatchScreenColours()
{
    if (rootProfile)
        QCoreApplication::instance()->removeNativeEventFilter(rootProfile.get());
    rootProfile = FindRootProfile();
    if (!rootProfile)
        return;
    // Heard before it is asked for, so that no change falls between.
    rootProfile->listen();
    rootProfile->ask();
    QCoreApplication::instance()->installNativeEventFilter(rootProfile.get());
}

} // namespace services
