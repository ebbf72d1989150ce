/*
 * Wraps xcb's key-symbol table for one connection. keycodes maps a symbol to the keys that produce
 * it, and modifierMasks reads the server's modifier map and matches each key's symbols to find
 * which Mod bit carries Alt, Super and NumLock. When the table could not be allocated, both return
 * empty or default results.
 */
#include "app/platform/desktop/X11Keyboard.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace hushnow {
namespace {

// xcb and its key-symbol helpers hand back malloc'ed memory, so unique_ptr frees it with
// std::free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

X11Keyboard::X11Keyboard(xcb_connection_t* connection)
    : connection_(connection), symbols_(xcb_key_symbols_alloc(connection)) {}

X11Keyboard::~X11Keyboard() {
    if (symbols_) xcb_key_symbols_free(symbols_);
}

std::vector<xcb_keycode_t> X11Keyboard::keycodes(std::uint32_t keysym) const {
    std::vector<xcb_keycode_t> codes;
    if (!symbols_) return codes;
    std::unique_ptr<xcb_keycode_t, FreeDeleter> list(xcb_key_symbols_get_keycode(symbols_, keysym));
    if (!list) return codes;
    // The returned list is terminated by XCB_NO_SYMBOL.
    for (const xcb_keycode_t* code = list.get(); *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
    return codes;
}

X11ModifierMasks X11Keyboard::modifierMasks() const {
    X11ModifierMasks masks;
    if (!symbols_) return masks;
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeDeleter> reply(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!reply) return masks;

    const int perModifier = reply->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    std::uint16_t alt = 0, meta = 0, super = 0, numLock = 0;
    // Shift, Lock and Control (0 ... 2) are fixed; look at Mod1 ... Mod5.
    for (int modifier = 3; modifier < 8; ++modifier) {
        // Row 3 is Mod1, so its bit is 1<<3 = 8 = XCB_MOD_MASK_1; row 7 is Mod5, 128.
        const auto bit = static_cast<std::uint16_t>(1u << modifier);
        for (int k = 0; k < perModifier; ++k) {
            // The reply holds eight rows of perModifier codes, one row per modifier, with unused
            // slots set to 0.
            const xcb_keycode_t code = codes[modifier * perModifier + k];
            if (code == 0) continue;
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, column);
                // The first, lowest modifier holding a symbol wins; later matches are ignored.
                if ((sym == XK_Alt_L || sym == XK_Alt_R) && !alt) alt = bit;
                if ((sym == XK_Meta_L || sym == XK_Meta_R) && !meta) meta = bit;
                if ((sym == XK_Super_L || sym == XK_Super_R) && !super) super = bit;
                if (sym == XK_Num_Lock && !numLock) numLock = bit;
            }
        }
    }
    // Alt falls back to Meta's bit. Super keeps the Mod4 default when no key is found for it, but
    // NumLock becomes 0 so no bit is assumed.
    if (alt)
        masks.alt = alt;
    else if (meta)
        masks.alt = meta;
    if (super) masks.super = super;
    masks.numLock = numLock;
    return masks;
}

}  // namespace hushnow
