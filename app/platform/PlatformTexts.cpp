#include "app/platform/PlatformTexts.h"

namespace hushnow::PlatformTexts {

QString shortcut() { return QStringLiteral("Ctrl+Alt+Shift+Super+Q"); }

QString shortcutSpelledOut() { return QStringLiteral("Control Alt Shift Super Q"); }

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
            break;
    }
    return QStringLiteral("Unknown");
}

}  // namespace hushnow::PlatformTexts
