#pragma once

#include "app/monitoring/RoomFigures.h"
#include "app/settings/AtomicFile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace hushnow {

class AudioMonitor;
class Settings;

// Keeps <folder>/hushnow.prom up to date for the node exporter's text-file
// collector, where the school's managed.json names the folder
// (monitoring.textfileDirectory); writes nothing otherwise, and a value in
// the user's own file does not count. The file is replaced whole (a
// temporary file renamed over it) and readable by the exporter's user.
// Main thread.
class RoomFiguresWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int writeIntervalMs = 15000;
    static constexpr const char* fileName = "hushnow.prom";

    // `room` labels the figures; the machine's host name when empty.
    RoomFiguresWriter(AudioMonitor& monitor, Settings& settings, QString room = {}, QObject* parent = nullptr);

    // The file written, or none when the school has not turned this on.
    std::optional<QString> file() const;
    RoomFigures figures() const;
    // Writes the figures now (the timer does it every writeIntervalMs).
    void write();
    // Takes the second's level into the five-minute mean (the timer does it every second).
    void sampleSecond();

private:
    void onStatusChanged();

    AudioMonitor& monitor_;
    Settings& settings_;
    QString room_;
    std::optional<AtomicFile> out_;  // while on
    RoomFiguresTally tally_;
    bool wasRunning_ = false;
    QTimer secondTimer_;
    QTimer writeTimer_;
};

}  // namespace hushnow
