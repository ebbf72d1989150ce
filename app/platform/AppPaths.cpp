/*
 * Builds the application's per-user paths for settings, data, the log and the autostart entry from
 * the XDG base directory variables, each with its fallback under the home directory.
 */
#include "app/platform/AppPaths.h"

#include <QDir>

namespace hushnow::AppPaths {
namespace {

// The base directory rules: an unset, empty or relative value is ignored.
QString xdgFolder(const char* variable, const char* fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    // Example: XDG_CONFIG_HOME="conf" is relative and is ignored, giving home + "/.config";
    // "/x//y/" is cleaned to "/x/y".
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

}  // namespace

QString configHome() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
QString dataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
QString stateHome() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

QString settingsFile() { return configHome() + QStringLiteral("/HushNow/settings.json"); }
QString applicationSupport() { return dataHome() + QStringLiteral("/HushNow"); }
QString logFile() { return stateHome() + QStringLiteral("/HushNow/HushNow.log"); }
QString autostartFile() { return configHome() + QStringLiteral("/autostart/hushnow.desktop"); }

}  // namespace hushnow::AppPaths
