// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_title.h"

#include <QGuiApplication>
#include <QWidget>

// Qt built with its X11 platform, and the xcb headers found at build time.
#if defined(KESTRUNE_HAVE_XCB) && QT_CONFIG(xcb)
#define KESTRUNE_EMPTY_X11_TITLE
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#endif

namespace kestrune::ui {

#ifdef KESTRUNE_EMPTY_X11_TITLE
namespace {

// Interns `name` on the X server and waits for the answer. Passing 0 for only_if_exists creates
// the atom when the server lacks it. The reply is allocated by xcb and must be freed here, so the
// atom is copied out first. Returns XCB_ATOM_NONE when no reply comes back.
xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

}  // namespace
#endif

void clearTaskbarTitle(QWidget& window) {
    window.setWindowTitle(QString());
#ifdef KESTRUNE_EMPTY_X11_TITLE
    // Only the X11 platform gives a native X11 interface. Elsewhere it is null, and the title
    // stays empty only as far as Qt goes.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    // winId() creates the native window if it does not exist yet, so the properties below have a
    // window to land on.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = atom(connection, "UTF8_STRING");
    // _NET_WM_NAME is emptied only when both atoms were interned. WM_NAME uses predefined atoms
    // and is always emptied. Format 8 with length 0 writes an empty value.
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8, 0, "");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, "");
    // xcb buffers requests; flushing sends them now rather than at some later round trip.
    xcb_flush(connection);
#endif
}

}  // namespace kestrune::ui
