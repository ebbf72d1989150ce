#pragma once

#include "app/shell/InstanceCommand.h"

#include <QObject>
#include <QString>

namespace hushnow {

class AudioMonitor;
class ListeningPause;
class Settings;

// What other programs may ask of HushNow, from the command line (through the
// single-instance socket) and the session bus alike: pause, resume, start,
// stop, and how it is. The sign counts as up while the room has triggered it
// and the sign is switched on. Main thread only.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    RemoteControl(AudioMonitor& monitor, ListeningPause& pause, Settings& settings, QObject* parent = nullptr);

    InstanceAnswer perform(const InstanceCommand& command);

    bool isListening() const;
    bool isPaused() const;
    // ISO 8601 with its UTC offset; empty unless a pause with an end is on.
    QString pausedUntil() const;
    bool isSignUp() const;
    // The room as the user is shown it ("54 dB SPL", "-40.0 dBFS"); none while not listening.
    QString roomLevelText() const;
    // dB SPL when calibrated, dBFS otherwise; -120 while not listening.
    double roomLevel() const;
    // "listening, room 54 dB SPL, sign down", "paused until 10:45, sign down",
    // "paused, sign down", "Error: ..., sign down".
    QString statusLine() const;

signals:
    // Listening, the pause or the sign changed (not the level).
    void stateChanged();
    void signWentUp();
    void signWentDown();

private:
    void follow();

    AudioMonitor& monitor_;
    ListeningPause& pause_;
    Settings& settings_;
    bool signUp_ = false;
};

}  // namespace hushnow
