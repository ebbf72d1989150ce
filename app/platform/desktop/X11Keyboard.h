#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

struct _XCBKeySymbols;

namespace hushnow {

// The modifier bits this X server gives Alt, Super and NumLock (they are not
// fixed: the keyboard map assigns them to Mod1 ... Mod5).
struct X11ModifierMasks {
    std::uint16_t alt = XCB_MOD_MASK_1;
    std::uint16_t super = XCB_MOD_MASK_4;
    std::uint16_t numLock = XCB_MOD_MASK_2;  // 0 when no modifier holds NumLock
};

// The keyboard map of one X connection, read when made.
class X11Keyboard {
public:
    explicit X11Keyboard(xcb_connection_t* connection);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // Every key code that produces `keysym` (usually one; none when the
    // keyboard has no such key).
    std::vector<xcb_keycode_t> keycodes(std::uint32_t keysym) const;

    // Alt, Super and NumLock as the server's modifier map has them; where the
    // map has no key for one, the usual bit.
    X11ModifierMasks modifierMasks() const;

private:
    xcb_connection_t* connection_;
    _XCBKeySymbols* symbols_;
};

}  // namespace hushnow
