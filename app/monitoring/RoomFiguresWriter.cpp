/*
 * Feeds the monitor into a RoomFiguresTally and rewrites the text file for the node exporter. Once
 * a second the level is added, and every writeIntervalMs the file is written. A sign or status
 * change writes it at once. With no file set, the constructor returns before any timer or
 * connection, so the writer stays idle.
 */
#include "app/monitoring/RoomFiguresWriter.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace hushnow {

RoomFiguresWriter::RoomFiguresWriter(AudioMonitor& monitor, Settings& settings, QString room, QObject* parent)
    : QObject(parent),
      monitor_(monitor),
      settings_(settings),
      room_(room.isEmpty() ? QSysInfo::machineHostName() : std::move(room)) {
    const std::optional<QString> path = file();
    if (!path) return;  // off: not even a timer
    out_.emplace(*path);
    secondTimer_.setInterval(1000);
    writeTimer_.setInterval(writeIntervalMs);
    connect(&secondTimer_, &QTimer::timeout, this, &RoomFiguresWriter::sampleSecond);
    connect(&writeTimer_, &QTimer::timeout, this, &RoomFiguresWriter::write);
    connect(&monitor_, &AudioMonitor::published, this, [this] {
        // Only ticks while running count toward the lesson's share over the threshold.
        if (monitor_.status().isRunning()) tally_.tick(monitor_.snapshot().isOver);
    });
    connect(&monitor_, &AudioMonitor::isTriggeredChanged, this, [this](bool shown) {
        // Only a sign being shown is counted, but showing and hiding both rewrite the file.
        if (shown) tally_.signShown();
        write();
    });
    connect(&monitor_, &AudioMonitor::statusChanged, this, &RoomFiguresWriter::onStatusChanged);
    secondTimer_.start();
    writeTimer_.start();
    // Called once here so the file is written at once, not at the first timer tick.
    onStatusChanged();
}

std::optional<QString> RoomFiguresWriter::file() const {
    // Only the school's value: a user cannot have HushNow write into a folder of their choice.
    if (!settings_.isLocked(SettingsTable::textfileDirectory.key)) return std::nullopt;
    const std::optional<QString> folder = settings_.textfileDirectory();
    // A relative folder is refused, like an unlocked one.
    if (!folder || !QDir::isAbsolutePath(*folder)) return std::nullopt;
    return QDir(*folder).filePath(QLatin1String(fileName));
}

RoomFigures RoomFiguresWriter::figures() const {
    return {tally_.leq5mDb(), tally_.lessonOverShare(), tally_.signs(), settings_.isCalibrated(),
            monitor_.status().isRunning()};
}

void RoomFiguresWriter::sampleSecond() {
    if (!monitor_.status().isRunning()) return;
    // The room's level, as every figure labelled with a level is.
    const double db = monitor_.snapshot().rawEnvelopeDb;
    // Calibrated levels are shifted to dB SPL before the tally, to match the calibrated flag the
    // figures report.
    tally_.addSecond(settings_.isCalibrated() ? db + settings_.splOffsetDb() : db);
}

void RoomFiguresWriter::onStatusChanged() {
    const bool running = monitor_.status().isRunning();
    // Only the step from stopped to running starts a new lesson count.
    if (running && !wasRunning_) tally_.lessonStarted();
    wasRunning_ = running;
    write();
}

void RoomFiguresWriter::write() {
    if (!out_ || !out_->write(QByteArray::fromStdString(prometheusText(figures(), room_)))) return;
    // The exporter runs as a user of its own: it must be able to read the file.
    QFile::setPermissions(out_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
}

}  // namespace hushnow
