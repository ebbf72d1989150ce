#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hushnow {

// A system-wide keyboard shortcut: an X11 key grab on the root window that
// calls its handler on the main thread on every press, whichever program has
// the keyboard. Registered from creation to destruction; grabbed again when
// the keyboard map changes (a layout switch may move the key). Main thread
// only; destroy it before the application object.
class HotKey {
public:
    using Handler = std::function<void()>;

    // A press more than this long after the last one is a new press even when
    // no release came in between (a release can be lost when the keyboard is
    // ungrabbed, as a closing popup does); key repeat comes much faster.
    static constexpr std::uint32_t repeatWindowMs = 1000;

    // `keyCode` and `modifiers` in the encoding of VirtualKeys (12 and 0x1B00
    // are Ctrl+Alt+Shift+Super+Q). No instance, and nothing left behind, when
    // the shortcut cannot be had: the application is not on an X11 display,
    // the key or a modifier has no counterpart here, or another program (or
    // another HotKey) holds the combination.
    static std::unique_ptr<HotKey> create(std::uint32_t keyCode, std::uint32_t modifiers, Handler handler);

    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // This instance's number, unique in the process.
    std::uint32_t id() const { return id_; }

private:
    class EventFilter;
    struct Grab {
        std::uint32_t root;
        std::uint8_t keycode;
        std::uint16_t modifiers;
    };

    HotKey(std::uint32_t id, Handler handler);
    bool grab(std::uint32_t keyCode, std::uint32_t modifiers);
    void ungrab();
    void releaseGrabs();
    // The keyboard map changed: the same keys may sit on other key codes now.
    void regrab();
    // From the event filter: whether the event was this shortcut's.
    bool keyPressed(std::uint8_t keycode, std::uint16_t state, std::uint32_t time);
    bool keyReleased(std::uint8_t keycode, std::uint32_t time);
    bool isOurKey(std::uint8_t keycode) const;

    std::uint32_t id_;
    Handler handler_;
    std::uint32_t keyCode_ = 0;
    std::uint32_t modifiers_ = 0;
    void* connection_ = nullptr;  // the application's xcb_connection_t
    std::vector<std::uint8_t> keycodes_;
    std::uint16_t mask_ = 0;         // the shortcut's modifiers
    std::uint16_t ignoredMask_ = 0;  // Lock and NumLock, which do not change the shortcut
    std::vector<Grab> grabs_;
    std::unique_ptr<EventFilter> filter_;
    bool held_ = false;  // pressed and not yet released: further presses are the key repeating
    std::uint32_t lastReleaseTime_ = 0;
    std::uint32_t lastPressTime_ = 0;
    bool regrabQueued_ = false;
};

}  // namespace hushnow
