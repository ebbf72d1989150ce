#pragma once

#include "app/platform/LoginItemStatus.h"

#include <QString>

namespace hushnow {

// How far the global shortcut reaches, as it was registered on this desktop.
enum class ShortcutReach {
    everywhere,         // an X11 grab on an X11 desktop, or bound through the desktop's portal
    pending,            // the desktop was asked and has not answered yet (it may ask the user)
    focusedWindowOnly,  // an X11 grab under XWayland: it fires only while a HushNow window is active
    none,               // no shortcut at all (taken by another program, or no way to register one)
};

// The texts that name this desktop's keys and places: the global shortcut as
// the sign, the tray's tooltip, the menu and the log show it, and the login
// item's states as the settings show them. Kept here so they change together,
// and so that no text promises a shortcut that does not work from anywhere.
namespace PlatformTexts {

// Records how the shortcut was registered; `desktopKeys` is the desktop's own
// description of the keys where it chose them (empty: ours). A change is
// announced by NotificationCenter::shortcutReachChanged. Main thread.
void setShortcutReach(ShortcutReach reach, const QString& desktopKeys = {});
ShortcutReach shortcutReach();

// The keys: the desktop's description when it bound them, else ours.
QString shortcut();            // "Ctrl+Alt+Shift+Super+Q"
QString shortcutSpelledOut();  // "Control Alt Shift Super Q"
// The keys when pressing them works whatever program is active, else empty:
// what the status line, the sign's hint, the menu and the tooltip offer.
QString advertisedShortcut();
// The tray menu's reminder: "Toggle with <keys>", or "No global shortcut on
// this desktop" when the keys would not work from anywhere.
QString shortcutReminder();
// One sentence for the settings and the log on what the shortcut does here,
// without a closing full stop.
QString shortcutStatus();

// "Off", "Enabled", "Needs approval in your desktop's startup settings",
// "Not found. Install HushNow so that its program can be found.", "Unknown".
QString loginItemStatus(LoginItemStatus status);

}  // namespace PlatformTexts
}  // namespace hushnow
