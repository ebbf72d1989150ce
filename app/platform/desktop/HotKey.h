#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hushnow {

// A system-wide keyboard shortcut: an X11 key grab on the root window that
// calls its handler on the main thread on every press, whichever program has
// the keyboard. Registered from creation to destruction. Main thread only;
// destroy it before the application object.
class HotKey {
public:
    using Handler = std::function<void()>;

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
    // From the event filter: whether the event was this shortcut's.
    bool keyPressed(std::uint8_t keycode, std::uint16_t state, std::uint32_t time);
    bool keyReleased(std::uint8_t keycode, std::uint32_t time);
    bool isOurKey(std::uint8_t keycode) const;

    std::uint32_t id_;
    Handler handler_;
    void* connection_ = nullptr;  // the application's xcb_connection_t
    std::vector<std::uint8_t> keycodes_;
    std::uint16_t mask_ = 0;         // the shortcut's modifiers
    std::uint16_t ignoredMask_ = 0;  // Lock and NumLock, which do not change the shortcut
    std::vector<Grab> grabs_;
    std::unique_ptr<EventFilter> filter_;
    bool held_ = false;  // pressed and not yet released: further presses are the key repeating
    std::uint32_t lastReleaseTime_ = 0;
};

}  // namespace hushnow
