/*
 * Gives each test its own temporary tree for the program's settings, log, history and runtime
 * folders, plus an environment that points a child process at that tree. The constructor creates
 * only the runtime folder. The config, state and data paths are computed here but never created,
 * so the program under test has to make them itself. environment() maps the four XDG variables
 * into the tree, so a child started with it reads and writes only under dir. The whole tree goes
 * away with the object.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace hushnow::test {

// The hushnow program's own folders for one test: settings, log, history,
// runtime folder (its lock and socket).
class ProgramHome {
public:
    ProgramHome() {
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        // Owner-only access (0700) on the runtime folder, which the XDG Base Directory rules ask
        // of XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString runtime() const { return dir.filePath(QStringLiteral("runtime")); }
    QString socket() const { return runtime() + QStringLiteral("/hushnow.socket"); }
    QString settingsFile() const { return dir.filePath(QStringLiteral("config/HushNow/settings.json")); }
    QString logFile() const { return dir.filePath(QStringLiteral("state/HushNow/HushNow.log")); }
    QString historyFile() const { return dir.filePath(QStringLiteral("data/HushNow/history.sqlite")); }

    // An empty array when the file is missing or cannot be opened, so a log the program has not
    // written yet reads as empty.
    QByteArray log() const {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray settings() const {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // This process's environment with the program's folders in it, on X11.
    QProcessEnvironment environment() const {
        // Starts from this process's environment, so DISPLAY and the other inherited variables
        // reach the child unchanged.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        // Overrides any inherited QT_QPA_PLATFORM, such as the offscreen one, so the child joins
        // the X display named by DISPLAY.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Removed with its contents when the ProgramHome is destroyed, which is QTemporaryDir's
    // default.
    QTemporaryDir dir;
};

}  // namespace hushnow::test
