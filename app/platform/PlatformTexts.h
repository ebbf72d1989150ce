#pragma once

#include "app/platform/LoginItemStatus.h"

#include <QString>

namespace hushnow {

// The texts that name this desktop's keys and places: the global shortcut as
// the sign, the tray's tooltip, the menu and the log show it, and the login
// item's states as the settings show them. Kept here so they change together.
namespace PlatformTexts {

// The global shortcut that starts and pauses listening.
QString shortcut();            // "Ctrl+Alt+Shift+Super+Q"
QString shortcutSpelledOut();  // "Control Alt Shift Super Q"

// "Off", "Enabled", "Needs approval in your desktop's startup settings",
// "Not found. Install HushNow so that its program can be found.", "Unknown".
QString loginItemStatus(LoginItemStatus status);

}  // namespace PlatformTexts
}  // namespace hushnow
