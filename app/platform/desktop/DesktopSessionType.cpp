/*
 * Decides from environment variables whether the session is Wayland, and whether Qt should be
 * forced onto xcb before it starts.
 */
#include "app/platform/desktop/DesktopSessionType.h"

namespace hushnow::DesktopSessionType {

bool isWayland(const QProcessEnvironment& environment) {
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

// Each early return leaves Qt's choice alone: the session is not Wayland, the user already chose a
// platform, or there is no X server.
QByteArray platformToForce(const QProcessEnvironment& environment) {
    if (!isWayland(environment)) return {};
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()) return {};
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()) return {};
    return QByteArrayLiteral("xcb");
}

}  // namespace hushnow::DesktopSessionType
