/*
 * Adds substructure notification to the root window's event mask, then watches native events for
 * map, configure and circulate notices about children of the root. It ignores notices about the
 * sign's own windows and turns the rest into one queued windowPutAbove. If any X step in the
 * constructor fails, root_ stays 0 and no filter is installed. The destructor removes the filter
 * and restores the saved mask.
 */
#include "app/overlay/X11StackingWatch.h"

#include "app/platform/desktop/X11Connection.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace hushnow {

X11StackingWatch::X11StackingWatch(std::vector<WId> own, QObject* parent) : QObject(parent), own_(std::move(own)) {
    xcb_connection_t* connection = applicationX11Connection();
    // Without an X connection root_ stays 0, so isWatching reports false and the destructor does
    // nothing.
    if (!connection) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    // Added to what the root window already reports to us (Qt asks for its
    // property changes), and put back as it was afterwards.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, screen->root), nullptr);
    if (!attributes) return;
    // The previous mask is kept so the destructor can restore it exactly.
    rootMaskBefore_ = attributes->your_event_mask;
    std::free(attributes);
    root_ = screen->root;
    const std::uint32_t mask = rootMaskBefore_ | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
    // Flushing sends the mask change now instead of leaving it queued in the connection.
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11StackingWatch::~X11StackingWatch() {
    if (!root_) return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* connection = applicationX11Connection()) {
        xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &rootMaskBefore_);
        xcb_flush(connection);
    }
}

bool X11StackingWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t parent = XCB_WINDOW_NONE, window = XCB_WINDOW_NONE;
    // The high bit marks events sent with SendEvent; masking it off treats them like
    // server-generated ones.
    switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            parent = e->event;
            window = e->window;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            parent = e->event;
            window = e->window;
            break;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
            parent = e->event;
            window = e->window;
            break;
        }
        default:
            return false;
    }
    // Only notices for direct children of this root count. The filter always returns false, so Qt
    // still handles every event.
    if (parent != root_ || std::find(own_.begin(), own_.end(), WId(window)) != own_.end()) return false;
    if (!announced_) {
        // Several windows often move at once: one raise after them all.
        announced_ = true;
        // The queued call runs after the events already waiting; clearing announced_ inside it
        // lets the next batch announce again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                announced_ = false;
                emit windowPutAbove();
            },
            Qt::QueuedConnection);
    }
    return false;
}

}  // namespace hushnow
