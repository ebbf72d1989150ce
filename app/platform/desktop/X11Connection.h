#pragma once

struct xcb_connection_t;

namespace hushnow {

// The application's own X11 connection (Qt's xcb platform), or null on any
// other platform or once the connection has failed.
xcb_connection_t* applicationX11Connection();

}  // namespace hushnow
