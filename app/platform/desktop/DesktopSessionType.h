#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

namespace hushnow {

// What kind of graphical session the program was started in, from the
// environment the session manager gives every program.
namespace DesktopSessionType {

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE says "wayland".
bool isWayland(const QProcessEnvironment& environment);

// The Qt platform to ask for before the application starts: "xcb" (XWayland)
// in a Wayland session where the user chose no platform (QT_QPA_PLATFORM
// unset or empty) and an X server is there (DISPLAY set), because the sign
// needs full-screen, always-on-top, click-through windows on each screen and
// the X11 shortcut fallback, which only X11 windows get; else empty (leave
// Qt's choice alone).
QByteArray platformToForce(const QProcessEnvironment& environment);

}  // namespace DesktopSessionType
}  // namespace hushnow
