#include "app/platform/desktop/HotKey.h"

#include "app/platform/desktop/X11Connection.h"
#include "app/platform/desktop/VirtualKeys.h"
#include "app/platform/desktop/X11Keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace hushnow {
namespace {

// The live, registered shortcuts by id; main thread only. Presses reach their
// handler through this table, so a press queued just before its HotKey was
// destroyed finds nothing and does nothing.
std::map<std::uint32_t, HotKey*>& registry() {
    static std::map<std::uint32_t, HotKey*> table;
    return table;
}
std::uint32_t nextId = 1;

// Shortcuts this process holds, as (keycode, modifiers): X lets one client
// grab the same combination twice, so we refuse the second ourselves.
std::vector<std::pair<std::uint8_t, std::uint16_t>>& heldCombinations() {
    static std::vector<std::pair<std::uint8_t, std::uint16_t>> list;
    return list;
}

}  // namespace

class HotKey::EventFilter final : public QAbstractNativeEventFilter {
public:
    explicit EventFilter(HotKey& owner) : owner_(owner) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
            case XCB_KEY_PRESS: {
                const auto* key = static_cast<const xcb_key_press_event_t*>(message);
                return owner_.keyPressed(key->detail, key->state, key->time);
            }
            case XCB_KEY_RELEASE: {
                const auto* key = static_cast<const xcb_key_release_event_t*>(message);
                return owner_.keyReleased(key->detail, key->time);
            }
            case XCB_MAPPING_NOTIFY: {
                const auto* mapping = static_cast<const xcb_mapping_notify_event_t*>(message);
                if (mapping->request != XCB_MAPPING_POINTER && !owner_.regrabQueued_) {
                    // After Qt has read the new map too; a layout switch sends several.
                    owner_.regrabQueued_ = true;
                    const std::uint32_t id = owner_.id_;
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [id] {
                            const auto it = registry().find(id);
                            if (it != registry().end()) it->second->regrab();
                        },
                        Qt::QueuedConnection);
                }
                return false;
            }
            default:
                return false;
        }
    }

private:
    HotKey& owner_;
};

std::unique_ptr<HotKey> HotKey::create(std::uint32_t keyCode, std::uint32_t modifiers, Handler handler) {
    std::unique_ptr<HotKey> hotKey(new HotKey(nextId++, std::move(handler)));
    if (!hotKey->grab(keyCode, modifiers)) return nullptr;  // the destructor undoes what was done
    registry()[hotKey->id_] = hotKey.get();
    for (const std::uint8_t code : hotKey->keycodes_) heldCombinations().emplace_back(code, hotKey->mask_);
    return hotKey;
}

HotKey::HotKey(std::uint32_t id, Handler handler) : id_(id), handler_(std::move(handler)) {}

namespace {

void forgetCombinations(const std::vector<std::uint8_t>& keycodes, std::uint16_t mask) {
    auto& held = heldCombinations();
    for (const std::uint8_t code : keycodes) {
        const auto it = std::find(held.begin(), held.end(), std::make_pair(code, mask));
        if (it != held.end()) held.erase(it);
    }
}

}  // namespace

HotKey::~HotKey() {
    if (registry().erase(id_) > 0) forgetCombinations(keycodes_, mask_);
    ungrab();
}

void HotKey::regrab() {
    regrabQueued_ = false;
    forgetCombinations(keycodes_, mask_);
    releaseGrabs();
    held_ = false;
    // A refusal now leaves the shortcut without grabs; the next map change tries again.
    if (grab(keyCode_, modifiers_))
        for (const std::uint8_t code : keycodes_) heldCombinations().emplace_back(code, mask_);
}

bool HotKey::grab(std::uint32_t keyCode, std::uint32_t modifiers) {
    keyCode_ = keyCode;
    modifiers_ = modifiers;
    auto* connection = applicationX11Connection();
    if (!connection) return false;
    const auto keysym = VirtualKeys::keysym(keyCode);
    if (!keysym || (modifiers & ~VirtualKeys::allModifiers) != 0) return false;

    const X11Keyboard keyboard(connection);
    keycodes_ = keyboard.keycodes(*keysym);
    if (keycodes_.empty()) return false;
    const X11ModifierMasks masks = keyboard.modifierMasks();
    std::uint16_t mask = 0;
    if (modifiers & VirtualKeys::command) mask |= masks.super;
    if (modifiers & VirtualKeys::shift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & VirtualKeys::option) mask |= masks.alt;
    if (modifiers & VirtualKeys::control) mask |= XCB_MOD_MASK_CONTROL;
    mask_ = mask;

    for (const auto& [code, held] : heldCombinations())
        if (held == mask_ && std::find(keycodes_.begin(), keycodes_.end(), code) != keycodes_.end()) return false;

    // The shortcut must work whether Caps Lock or Num Lock is on, and X
    // matches the modifier state exactly, so each of those is grabbed too.
    ignoredMask_ = XCB_MOD_MASK_LOCK;
    if (masks.numLock && (masks.numLock & mask_) == 0) ignoredMask_ |= masks.numLock;
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (ignoredMask_ != XCB_MOD_MASK_LOCK) {
        variants.push_back(masks.numLock);
        variants.push_back(static_cast<std::uint16_t>(masks.numLock | XCB_MOD_MASK_LOCK));
    }

    connection_ = connection;
    if (!filter_) {
        filter_ = std::make_unique<EventFilter>(*this);
        QCoreApplication::instance()->installNativeEventFilter(filter_.get());
    }

    std::vector<xcb_void_cookie_t> cookies;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem; xcb_screen_next(&roots)) {
        for (const std::uint8_t code : keycodes_) {
            for (const std::uint16_t variant : variants) {
                const Grab g{roots.data->root, code, static_cast<std::uint16_t>(mask_ | variant)};
                // Events always go to the root window, even when one of our
                // own windows has the keyboard.
                cookies.push_back(xcb_grab_key_checked(connection, 0, g.root, g.modifiers, g.keycode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                grabs_.push_back(g);
            }
        }
    }
    // A combination another client holds answers BadAccess.
    bool granted = true;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            granted = false;
            std::free(error);
        }
    }
    return granted;
}

void HotKey::ungrab() {
    if (filter_) {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(filter_.get());
        filter_.reset();
    }
    releaseGrabs();
}

void HotKey::releaseGrabs() {
    if (!grabs_.empty() && QCoreApplication::instance()) {
        auto* connection = static_cast<xcb_connection_t*>(connection_);
        // Ungrabbing releases only this client's grabs, so also the variants
        // that were refused because another client holds them stay theirs.
        for (const Grab& g : grabs_) xcb_ungrab_key(connection, g.keycode, g.root, g.modifiers);
        // One round trip, so that the server has let go before we return and
        // another program asking for the shortcut now gets it.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    grabs_.clear();
}

bool HotKey::isOurKey(std::uint8_t keycode) const {
    return std::find(keycodes_.begin(), keycodes_.end(), keycode) != keycodes_.end();
}

bool HotKey::keyPressed(std::uint8_t keycode, std::uint16_t state, std::uint32_t time) {
    if (!isOurKey(keycode) || (state & ~ignoredMask_ & 0xff) != mask_) return false;
    // A held key repeats as further presses (with a release of the same time
    // in between unless the server reports repeats as such): one call per press.
    // A release lost to another client's grab must not leave the key dead:
    // "held" lasts only as long as repeats keep coming.
    const bool repeat =
        (held_ && time - lastPressTime_ < repeatWindowMs) || (lastReleaseTime_ != 0 && time == lastReleaseTime_);
    held_ = true;
    lastPressTime_ = time;
    if (repeat) return true;
    // Never run the handler inside the window system's event dispatch.
    const std::uint32_t id = id_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [id] {
            const auto it = registry().find(id);
            if (it != registry().end() && it->second->handler_) it->second->handler_();
        },
        Qt::QueuedConnection);
    return true;
}

bool HotKey::keyReleased(std::uint8_t keycode, std::uint32_t time) {
    if (!isOurKey(keycode) || !held_) return false;
    held_ = false;
    lastReleaseTime_ = time;
    return true;
}

}  // namespace hushnow
