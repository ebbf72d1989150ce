/*
 * Measures the room through a microphone monitor built from system-wide settings only, turns the
 * gap between a reference meter's reading and the measured level into an offset, and stores it in
 * the shared managed file. run() drives the order: find the file, build a throwaway Settings and
 * AudioMonitor, call measure(), then call writeManaged(). A failure at any step is printed to
 * stderr and ends the command with exit code 1. Success prints the heard level and the offset and
 * returns 0.
 */
#include "app/shell/MachineCalibration.h"

#include "app/audio/AudioMonitor.h"
#include "app/platform/AudioPlatform.h"
#include "app/platform/Clock.h"
#include "app/settings/AtomicFile.h"
#include "app/settings/NonFiniteNumbers.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsLayer.h"
#include "app/settings/SettingsTable.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace hushnow::MachineCalibration {

// Only the first candidate is used. When systemFiles gives none this is an empty string, which
// run() treats as fatal.
QString managedFile() { return SettingsLayer::systemFiles(QStringLiteral("managed.json")).value(0); }

std::optional<QString> writeManaged(const QString& file, double offsetDb) {
    if (!std::isfinite(offsetDb)) return QStringLiteral("the measured offset is not a number");
    AtomicFile managed(file);
    nlohmann::json values = nlohmann::json::object();
    // A missing or blank file starts from an empty object. Any other content must parse; a parse
    // error yields a discarded value instead of throwing, and is_object() then rejects it.
    if (const std::optional<QByteArray> bytes = managed.read(); bytes && !bytes->trimmed().isEmpty()) {
        values = nlohmann::json::parse(nullNonFiniteNumbers(bytes->toStdString()), nullptr, false);
        // The administrator's other settings are not ours to lose.
        if (!values.is_object()) return QStringLiteral("%1 is not a JSON object; fix or remove it first").arg(file);
    }
    // Stored to one decimal: an offset of 126.63 becomes 1266.3, rounds to 1266 and is written as
    // 126.6.
    values[std::string(SettingsTable::splOffsetDb.key)] = std::round(offsetDb * 10) / 10;
    values[std::string(SettingsTable::isCalibrated.key)] = true;
    // Written with a two-space indent and a final newline; invalid UTF-8 in strings is replaced
    // rather than thrown on.
    const std::string text = values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!managed.write(QByteArray::fromStdString(text))) return QStringLiteral("could not write %1").arg(file);
    // Every account reads it.
    QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return std::nullopt;
}

Measurement measure(AudioMonitor& monitor, int ms) {
    monitor.start();
    double energy = 0;
    int ticks = 0;
    QEventLoop loop;
    // Each published snapshot adds one sample while the monitor runs. Non-finite levels are
    // skipped, so they neither add energy nor count as a tick.
    const auto connection = QObject::connect(&monitor, &AudioMonitor::published, &loop, [&] {
        if (!monitor.status().isRunning()) return;
        // The room's level, before any band filter or trained profile, as the panel takes it.
        const double db = monitor.snapshot().rawEnvelopeDb;
        if (!std::isfinite(db)) return;
        // Levels are averaged as power, not as dB: -40 and -30 dB add 0.0001 and 0.001 for a mean
        // of 0.00055, which the log below turns into -32.6 dB, nearer the louder sample.
        energy += std::pow(10.0, db / 10);
        ++ticks;
    });
    // The loop runs until this timer quits it, so the call blocks for `ms` while still delivering
    // the monitor's signals.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    // The status is read before stop(), so the verdict describes how the listening went.
    const MonitorStatus status = monitor.status();
    monitor.stop();
    if (!status.isRunning())
        return {std::nullopt, status.message().empty() ? QStringLiteral("the microphone did not start")
                                                       : QString::fromStdString(status.message())};
    if (ticks == 0) return {std::nullopt, QStringLiteral("nothing was heard")};
    const double level = 10 * std::log10(energy / ticks);
    // The detector's floor: a silent or muted input cannot be calibrated.
    if (level <= -119) return {std::nullopt, QStringLiteral("the microphone is silent (muted, or no sound?)")};
    return {level, {}};
}

int run(double referenceDb) {
    const QString file = managedFile();
    if (file.isEmpty()) {
        std::fprintf(stderr, "hushnow: no configuration folder in XDG_CONFIG_DIRS\n");
        return 1;
    }
    // The machine's own weighting, device and detector (managed values
    // included) with none of this account's choices.
    QTemporaryDir scratch;
    Settings settings(scratch.filePath(QStringLiteral("settings.json")), SettingsLayers::system());
    AudioMonitor monitor(settings, AudioPlatform::makeCaptureEngine(std::nullopt),
                         AudioPlatform::microphonePermission(), AudioPlatform::deviceService(), Clock::system(),
                         scratch.filePath(QStringLiteral("profiles")));
    std::printf("Listening for %d seconds: keep the room at %.1f dB SPL on the reference meter...\n", listenMs / 1000,
                referenceDb);
    std::fflush(stdout);
    const Measurement measured = measure(monitor);
    if (!measured.levelDb) {
        std::fprintf(stderr, "hushnow: cannot calibrate: %s\n", measured.error.toLocal8Bit().constData());
        return 1;
    }
    // For example, a meter reading of 94 dB SPL against a measured -32.6 dBFS gives an offset of
    // +126.6 dB.
    const double offset = referenceDb - *measured.levelDb;
    if (const std::optional<QString> error = writeManaged(file, offset)) {
        std::fprintf(stderr, "hushnow: %s\n", error->toLocal8Bit().constData());
        return 1;
    }
    std::printf("Heard %.1f dBFS: %+.1f dB to dB SPL, written to %s for every account.\n", *measured.levelDb, offset,
                file.toLocal8Bit().constData());
    return 0;
}

}  // namespace hushnow::MachineCalibration
