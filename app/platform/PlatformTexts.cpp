/*
 * Keeps the shortcut's registration in two file-local values and builds every shortcut and
 * login-item text from them. setShortcutReach is the only writer, and it announces each real
 * change through NotificationCenter.
 */
#include "app/platform/PlatformTexts.h"

#include "app/platform/NotificationCenter.h"

namespace hushnow::PlatformTexts {
namespace {

// The X11 grab on an X11 desktop reaches everywhere from the start; every
// other way is recorded by the application once it knows.
ShortcutReach reach = ShortcutReach::everywhere;
// Empty means the keys are ours; otherwise it holds the desktop's own wording, which every text
// below uses as given.
QString desktopKeys;

QString ourKeys() { return QStringLiteral("Ctrl+Alt+Shift+Super+Q"); }

}  // namespace

void setShortcutReach(ShortcutReach newReach, const QString& keys) {
    // A call that changes nothing returns without emitting, so listeners redo their texts only
    // when the reach or the keys differ.
    if (newReach == reach && keys == desktopKeys) return;
    reach = newReach;
    desktopKeys = keys;
    emit NotificationCenter::shared().shortcutReachChanged();
}

ShortcutReach shortcutReach() { return reach; }

QString shortcut() { return desktopKeys.isEmpty() ? ourKeys() : desktopKeys; }

QString shortcutSpelledOut() {
    if (!desktopKeys.isEmpty()) return desktopKeys;
    return QStringLiteral("Control Alt Shift Super Q");
}

// Empty unless the reach is everywhere, so pending, focusedWindowOnly and none offer no keys at
// all.
QString advertisedShortcut() { return reach == ShortcutReach::everywhere ? shortcut() : QString(); }

QString shortcutReminder() {
    if (reach == ShortcutReach::everywhere) return QStringLiteral("Toggle with ") + shortcut();
    return QStringLiteral("No global shortcut on this desktop");
}

QString shortcutStatus() {
    switch (reach) {
        case ShortcutReach::everywhere:
            return shortcut() + QStringLiteral(" starts and pauses listening from any program");
        case ShortcutReach::pending:
            return QStringLiteral("Waiting for the desktop to confirm the shortcut ") + shortcut() +
                   QStringLiteral(" (it may ask you first)");
        case ShortcutReach::focusedWindowOnly:
            return QStringLiteral("This desktop gives HushNow no global shortcut: ") + shortcut() +
                   QStringLiteral(" works only while a HushNow window is active");
        case ShortcutReach::none:
            break;
    }
    // Reached for none, and for any value the switch does not name.
    return QStringLiteral("No global shortcut: ") + shortcut() +
           QStringLiteral(" is taken by another program or not available on this desktop");
}

QString loginItemStatus(LoginItemStatus status) {
    switch (status) {
        case LoginItemStatus::notRegistered:
            return QStringLiteral("Off");
        case LoginItemStatus::enabled:
            return QStringLiteral("Enabled");
        case LoginItemStatus::requiresApproval:
            return QStringLiteral("Needs approval in your desktop's startup settings");
        case LoginItemStatus::notFound:
            return QStringLiteral("Not found. Install HushNow so that its program can be found.");
        case LoginItemStatus::unknown:
            // unknown shares the fallback after the switch.
            break;
    }
    return QStringLiteral("Unknown");
}

}  // namespace hushnow::PlatformTexts
