/*
 * Drives the real AudioMonitor offline from an audio file. It builds settings in a throwaway
 * folder, applies a preset and key assignments, loads optional trained profiles, then feeds the
 * file through a ManualCaptureEngine in fixed-size buffers. After each buffer it moves a
 * ManualClock to every 1/30 s tick the audio has covered and pumps the monitor once per tick, so
 * timing follows the sample count rather than wall time. Each tick's snapshot becomes either one
 * CSV row or one step of a LessonTally, which is written as a single lesson row at the end. Errors
 * in settings, preset, profiles, file or detector start return before anything is written.
 */
#include "tools/hushnow-analyze/RecordingAnalysis.h"

#include "app/audio/AudioMonitor.h"
#include "app/history/LessonCsv.h"
#include "app/audio/LevelReadout.h"
#include "app/history/LessonTally.h"
#include "app/platform/AudioFileReader.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsByKey.h"
#include "dsp/Preset.h"
#include "dsp/TrainedProfile.h"
#include "doubles/ManualCaptureEngine.h"
#include "doubles/NoAudioDevices.h"

#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>

namespace hushnow {
namespace {

// The column order must match the order run appends values: six numbers from the snapshot, then
// the over and triggered flags.
constexpr const char* header =
    "time_s,envelope_db,raw_envelope_db,peak_db,peak_hold_db,gain_reduction_db,is_over,is_triggered\n";

// Six decimals whatever the locale; a value that rounds to zero is written
// without a sign.
void appendNumber(std::string& row, double value) {
    // Without this, a tiny negative such as -3e-7 would print as -0.000000; clamped, it prints
    // 0.000000.
    if (std::fabs(value) < 5e-7) value = 0;
    char text[64];
    // to_chars ignores the locale, so the decimal separator is always a dot and the row stays
    // valid CSV; it writes no terminator, so the text is appended up to result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    row.append(text, result.ptr);
}

// Reads the whole file and decodes it as a list of trained profiles. On failure it fills error
// with a one-line reason naming the path, separating an unreadable file from one that does not
// decode, and returns nothing.
std::optional<std::vector<TrainedProfile>> readProfiles(const std::string& path, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read profiles " + path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    auto profiles = decodeProfiles(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!profiles) error = "cannot read profiles " + path + ": not a list of trained profiles";
    return profiles;
}

}  // namespace

std::optional<std::string> RecordingAnalysis::run(const RecordingAnalysisOptions& options, std::FILE* out) {
    // This folder holds the run's settings and profile store and is removed when run returns, so
    // no state carries over between runs.
    QTemporaryDir home;
    if (!home.isValid()) return "cannot make a temporary folder: " + home.errorString().toStdString();
    Settings settings(home.filePath(QStringLiteral("settings.json")));

    // The preset goes on before the assignments, so each assignment overrides the preset.
    // Assignments apply in command-line order, so a repeated key is assigned again.
    if (options.presetId) {
        const Preset* preset = Preset::find(*options.presetId);
        if (!preset) return "unknown preset \"" + *options.presetId + "\"";
        settings.apply(*preset);
    }
    for (const auto& [key, text] : options.assignments)
        if (auto error = SettingsByKey::assign(settings, key, text)) return error;

    std::optional<std::vector<TrainedProfile>> profiles;
    if (options.profilesFile) {
        std::string error;
        profiles = readProfiles(*options.profilesFile, error);
        if (!profiles) return error;
    }

    AudioFileReader reader;
    if (auto error = reader.open(options.recording)) return error;  // names the file
    const AudioFormat format = reader.format();
    if (!format.isUsable()) return "cannot read " + options.recording + ": no audio in it";

    // The monitor takes ownership of the engine, so a reference is kept first for pushing buffers
    // into it later.
    auto engine = std::make_unique<ManualCaptureEngine>(format);
    ManualCaptureEngine& input = *engine;
    FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
    NoAudioDevices devices;
    // The clock starts at 0 and is moved only by clock.set in the tick loop.
    ManualClock clock(0);
    AudioMonitor monitor(settings, std::move(engine), permission, devices, clock,
                         home.filePath(QStringLiteral("profiles")));
    if (profiles) monitor.profiles().setProfiles(*profiles);
    // Started as the program starts it, so the detector is set up at the
    // recording's own rate.
    monitor.start();
    if (!monitor.status().isRunning()) return "cannot start the detector: " + monitor.status().message();

    const int channels = format.channelCount;
    // Each buffer is read interleaved and split into one planar vector per channel.
    // channelPointers points into channelSamples, which is never resized afterwards, so the
    // pointers stay valid.
    std::vector<float> interleaved(static_cast<std::size_t>(bufferFrames) * static_cast<std::size_t>(channels));
    std::vector<std::vector<float>> channelSamples(static_cast<std::size_t>(channels),
                                                   std::vector<float>(bufferFrames));
    std::vector<float*> channelPointers;
    for (auto& channel : channelSamples) channelPointers.push_back(channel.data());

    // A recording has no date: the summary's times stay empty.
    LessonTally lesson(QDateTime(), 0, settings.thresholdDb(), settings.mode());
    // The header is written only in tick mode; summary mode writes its own header at the end.
    if (!options.summary) std::fputs(header, out);
    std::string row;
    std::int64_t framesDone = 0;
    // Starts at 1, so the first row is at 1/30 s rather than at 0.
    std::int64_t nextTick = 1;
    for (;;) {
        const std::int64_t frames = reader.read(interleaved.data(), bufferFrames);
        // Zero or a negative count ends reading; a recording that stops early is reported after
        // the loop.
        if (frames <= 0) break;
        // Only the first `frames` frames are copied. The last buffer may be short, and the
        // delivered frame count tells the monitor how many samples are valid.
        for (std::int64_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                channelSamples[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                    interleaved[static_cast<std::size_t>(i * channels + c)];
        input.deliver(AudioBufferView{channelPointers.data(), channels, static_cast<int>(frames), format.sampleRate});
        framesDone += frames;

        // Every tick whose time the audio has reached: k/30 s <= frames / rate.
        while (static_cast<double>(nextTick) * format.sampleRate <= static_cast<double>(framesDone) * ticksPerSecond) {
            const double time = static_cast<double>(nextTick) / ticksPerSecond;
            // The clock is set before pump so anything the monitor times sees this tick's time.
            clock.set(time);
            monitor.pump();
            const LevelSnapshot& s = monitor.snapshot();
            if (options.summary) {
                // In summary mode no row is written; the tick goes to the tally together with the
                // current threshold, mode and calibration.
                lesson.tick({time, s.envelopeDb, s.rawEnvelopeDb, s.isOver, monitor.isTriggered(),
                             settings.thresholdDb(), settings.mode(), LevelReadout::calibration(settings)});
                ++nextTick;
                continue;
            }
            row.clear();
            for (double value : {time, s.envelopeDb, s.rawEnvelopeDb, s.peakDb, s.peakHoldDb, s.gainReductionDb}) {
                appendNumber(row, value);
                row += ',';
            }
            row += s.isOver ? "1," : "0,";
            row += monitor.isTriggered() ? "1\n" : "0\n";
            // Write errors are not checked per row; the flush and ferror check at the end catches
            // them.
            std::fwrite(row.data(), 1, row.size(), out);
            ++nextTick;
        }
    }
    monitor.stop();
    if (options.summary) {
        // The lesson's length comes from frames read: 1,440,000 frames at 48000 Hz gives 30 s.
        lesson.finish(static_cast<double>(framesDone) / format.sampleRate);
        const QByteArray csv = LessonCsv::lessonListHeader() + LessonCsv::lessonRow(lesson.lesson());
        std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), out);
    }

    // Reported after the rows have already been written, since the shortfall is known only once
    // reading stops.
    if (framesDone < reader.frameCount())
        return "cannot read " + options.recording + ": it ends after " + std::to_string(framesDone) + " of " +
               std::to_string(reader.frameCount()) + " frames";
    // The flush pushes out buffered rows, and ferror catches any write that failed earlier.
    if (std::fflush(out) != 0 || std::ferror(out)) return "cannot write the results";
    return std::nullopt;
}

}  // namespace hushnow
