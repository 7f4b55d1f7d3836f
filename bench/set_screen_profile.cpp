// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Gives the X display's root window a wide-gamut screen profile
// (_ICC_PROFILE), as a colour-managed desktop would, for the benchmark of
// frames shown in it. Usage: set_screen_profile (on the display to set)

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

#include "tests/support/profiles.h"

int main()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "set_screen_profile: no display\n");
        return 1;
    }
    const QByteArray profile = profiles::WideGamut();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 12, "_ICC_PROFILE"), nullptr);
    if (!atom)
        return 1;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                        static_cast<std::uint32_t>(profile.size()), profile.constData());
    std::free(atom);
    xcb_flush(connection);
    xcb_disconnect(connection);
    return 0;
}
