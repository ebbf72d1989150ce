/*
 * Reaches Qt's xcb connection through the native interface, giving null unless the application is
 * a QGuiApplication on X11 with a healthy connection.
 */
#include "app/platform/desktop/X11Connection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace hushnow {

xcb_connection_t* applicationX11Connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return nullptr;
    xcb_connection_t* connection = x11->connection();
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

}  // namespace hushnow
