#pragma once

#include <QString>

namespace hushnow {

// The XDG base folders HushNow keeps its files in. Each honours its
// XDG_* variable and falls back to the base directory default under $HOME.
// Read afresh on every call so tests can point them at a temporary folder.
namespace AppPaths {

QString configHome();  // $XDG_CONFIG_HOME or ~/.config
QString dataHome();    // $XDG_DATA_HOME or ~/.local/share
QString stateHome();   // $XDG_STATE_HOME or ~/.local/state

QString settingsFile();        // <config>/HushNow/settings.json
QString applicationSupport();  // <data>/HushNow
QString logFile();             // <state>/HushNow/HushNow.log
QString autostartFile();       // <config>/autostart/hushnow.desktop

}  // namespace AppPaths
}  // namespace hushnow
