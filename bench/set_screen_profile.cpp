// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Gives the X display's root window a Display P3 screen profile
// (_ICC_PROFILE), as a colour-managed desktop would, for the benchmark of
// frames shown in it, and exits once the X server holds it.
// Usage: set_screen_profile (on the display to set)

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include "tests/support/profiles.h"

namespace {

// Display P3: its primaries and D65 white with sRGB's tone curve, a power
// of 2.4 above a straight foot, not the plain 2.2 of the tests' wide gamut.
QByteArray DisplayP3()
{
    return profiles::WithCurve({0.680, 0.320, 0.265, 0.690, 0.150, 0.060},
                               {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
}

} // namespace

int main()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "set_screen_profile: no display\n");
        return 1;
    }
    const QByteArray profile = DisplayP3();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 12, "_ICC_PROFILE"), nullptr);
    if (!atom)
        return 1;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                        static_cast<std::uint32_t>(profile.size()), profile.constData());
    // A request only flushed may still be unread when the connection
    // closes; reading the property back waits for the server to have set
    // it, and shows that it holds the whole profile.
    xcb_get_property_reply_t* stored = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0,
                         static_cast<std::uint32_t>((profile.size() + 3) / 4)),
        nullptr);
    std::free(atom);
    const bool set = stored && stored->format == 8
        && xcb_get_property_value_length(stored) == profile.size()
        && std::memcmp(xcb_get_property_value(stored), profile.constData(), std::size_t(profile.size())) == 0;
    std::free(stored);
    xcb_disconnect(connection);
    if (!set) {
        std::fprintf(stderr, "set_screen_profile: the root window does not hold the profile\n");
        return 1;
    }
    return 0;
}
