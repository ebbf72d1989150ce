#pragma once

#include "app/platform/LoginItemStatus.h"

#include <QString>

#include <optional>

namespace hushnow {

// Why starting at login could not be switched.
struct LoginItemError {
    QString message;
};

// Starting HushNow when the user logs in, through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/hushnow.desktop) that runs the program. The
// state lives in that file alone, so it outlives the process and the user's
// desktop may switch it too (removing the file, or Hidden=true in it).
class LaunchAtLogin {
public:
    // The entry in the user's autostart folder for the program now running.
    LaunchAtLogin();
    // An entry at `entryFile` that starts `program`.
    LaunchAtLogin(QString program, QString entryFile);

    // notRegistered without an entry or with one the desktop switched off;
    // enabled when the entry's program exists; notFound when it does not;
    // unknown when the entry cannot be read or names no program.
    LoginItemStatus status() const;

    // On: writes the entry unless the status is already enabled. Off: removes
    // it only when the status is enabled. Either way, nothing else changes.
    std::optional<LoginItemError> set(bool enabled) const;

    const QString& program() const { return program_; }
    const QString& entryFile() const { return entryFile_; }

    // The Exec value that starts `program` with no arguments, quoted as
    // desktop entries require; and the program named by an Exec value.
    static QString execValue(const QString& program);
    static std::optional<QString> programOf(const QString& execValue);

private:
    std::optional<LoginItemError> writeEntry() const;

    QString program_;
    QString entryFile_;
};

}  // namespace hushnow
