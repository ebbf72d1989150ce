/*
 * Runs the built analysis tool as a separate process on WAV files written here, and checks its CSV
 * tick table, its summary row and its error messages. analyze starts the tool, optionally under a
 * given locale, and collects the exit code and both output streams. writeWav and toneOnAndOff make
 * the input files. expectedRows recomputes the peak detector independently, so the first test can
 * compare every cell of the tool's table within a few millionths of a decibel. The other tests
 * compare runs with one another: one locale against C, presets and profiles against a plain run,
 * the summary against its own ticks, and bad input against status 2.
 */
#include "dsp/TrainedProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace hushnow {
namespace {

// exitCode stays -1 when the tool did not finish normally within the wait, which matches neither 0
// nor 2.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun analyze(const QStringList& arguments, const QString& locale = {}) {
    QProcess process;
    // Both LC_ALL and LANG are set: LC_ALL overrides every locale category, and LANG is the
    // fallback.
    if (!locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        environment.insert(QStringLiteral("LANG"), locale);
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(HUSHNOW_ANALYZE), arguments);
    ToolRun run;
    // Waits up to two minutes. A timeout or a crash returns the run with exit code -1 and empty
    // streams.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Writes float frames (the same on every channel) as a 32-bit float WAV.
void writeWav(const QString& path, const std::vector<float>& mono, int sampleRate, int channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    // This ASSERT only returns from writeWav; the calling test goes on without the file.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> interleaved;
    // Each mono sample is repeated channels times, so frame k holds the same value on every
    // channel. sf_writef_float counts frames, not samples.
    for (float s : mono) interleaved.insert(interleaved.end(), static_cast<std::size_t>(channels), s);
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(mono.size())),
              static_cast<sf_count_t>(mono.size()));
    sf_close(file);
}

// Silence, then a 1.5 kHz tone at half scale, then silence again.
std::vector<float> toneOnAndOff(int rate, double silence1, double tone, double silence2) {
    // Lengths are rounded to whole frames. For 0.5 + 1.0 + 1.5 s at 44.1 kHz that is 132300
    // frames, with the tone filling frames 22050 to 66149.
    std::vector<float> samples(static_cast<std::size_t>(std::lround((silence1 + tone + silence2) * rate)), 0.0f);
    const auto from = static_cast<std::size_t>(std::lround(silence1 * rate));
    const auto to = static_cast<std::size_t>(std::lround((silence1 + tone) * rate));
    for (std::size_t i = from; i < to; ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1500 * double(i - from) / rate));
    return samples;
}

// One CSV row as the tool should print it.
struct Row {
    double time, envelope, raw, peak, peakHold, gainReduction;
    bool over, triggered;
};

// What the detector does in the simplest setting, worked out here from its
// definition: a flat-weighted peak follower (attack 50 ms, release 600 ms,
// attack while the envelope is below the input, release otherwise) without a
// side-chain filter; the sample peak of the last 256-frame chunk of each
// buffer; the soft-knee curve; a peak held 1.5 s; the trigger after
// holdOnMs over the threshold, released after holdOffMs under it.
std::vector<Row> expectedRows(const std::vector<float>& x, double rate, double thresholdDb, double holdOnMs,
                              double holdOffMs) {
    // One-pole coefficients: each sample moves the envelope 1 - c of the way toward the input. At
    // 48 kHz the attack coefficient is exp(-1/2400), about 0.99958.
    const double attack = std::exp(-1 / (rate * 0.050));
    const double release = std::exp(-1 / (rate * 0.600));
    const double ratio = 4, knee = 6;
    // Clamps at 1e-7, so silence reads -140 dB rather than minus infinity.
    auto db = [](double v) { return 20 * std::log10(std::max(v, 1e-7)); };

    std::vector<Row> rows;
    double envelope = 0, peak = 0;
    // hold starts at -120 with its stamp far in the past, so the first tick always takes its own
    // peak, even in silence.
    double hold = -120, holdStamp = -1e9;
    // Counted in ticks, so a hold that is a whole number of them ends on
    // its tick exactly.
    std::optional<long> overSince, underSince;
    bool triggered = false;
    // Ticks count from 1, 30 to the second, and the input is read in buffers of 512 frames, the
    // last one shorter.
    long done = 0, tick = 1;
    const long total = static_cast<long>(x.size());
    while (done < total) {
        const long end = std::min(done + 512, total);
        // The peak is the largest sample since the previous tick.
        for (long chunk = done; chunk < end; chunk += 256) {
            for (long i = chunk; i < std::min(chunk + 256, end); ++i) {
                const double v = std::fabs(double(x[static_cast<std::size_t>(i)]));
                peak = std::max(peak, v);
                // Attack applies while the envelope is below the rectified sample; release applies
                // otherwise, including when the two are equal.
                const double c = envelope < v ? attack : release;
                envelope = envelope * c + v * (1 - c);
            }
        }
        done = end;
        // A tick is due once its time, tick/30 s, has been read, tested as tick·rate ≤ done·30
        // with no division. At 48 kHz tick 1 needs 1600 frames, reached with the fourth buffer
        // (2048). At 44.1 kHz it needs 1470 frames, reached at 1536.
        while (double(tick) * rate <= double(done) * 30) {
            const double now = double(tick) / 30;
            Row row{};
            row.time = now;
            row.envelope = row.raw = db(envelope);
            row.peak = db(peak);
            // Reset after every row, so each row's peak covers the frames read since the previous
            // tick, up to the end of the current buffer.
            peak = 0;
            // The hold takes the new peak when that peak is higher, or when the held one is more
            // than 1.5 s old; the stamp moves with it.
            if (hold < row.peak || now - holdStamp > 1.5) {
                hold = row.peak;
                holdStamp = now;
            }
            row.peakHold = hold;
            const double overBy = row.envelope - thresholdDb;
            // A soft knee 6 dB wide around the threshold, with ratio 4. There is no reduction
            // below 3 dB under, three quarters of the excess above 3 dB over, and a quadratic
            // joining them. At 3 dB over, 0.75·6²/12 = 2.25 dB, equal to 3·0.75.
            row.gainReduction = overBy <= -knee / 2 ? 0
                                : overBy >= knee / 2
                                    ? overBy * (1 - 1 / ratio)
                                    : (1 - 1 / ratio) * (overBy + knee / 2) * (overBy + knee / 2) / (2 * knee);
            row.over = row.envelope >= thresholdDb;
            if (row.over) {
                underSince.reset();
                if (!overSince) overSince = tick;
                // With 100 ms, 3000 ≤ 1000·(tick − overSince) needs 3 ticks after the first over
                // tick, so the fourth consecutive over row is the first triggered one.
                if (!triggered && double(tick - *overSince) * 1000 >= holdOnMs * 30) triggered = true;
            } else {
                overSince.reset();
                if (!underSince) underSince = tick;
                // Release mirrors this: 300 ms is 9 ticks, so the tenth consecutive under row is
                // the first untriggered one.
                if (triggered && double(tick - *underSince) * 1000 >= holdOffMs * 30) triggered = false;
            }
            row.triggered = triggered;
            rows.push_back(row);
            ++tick;
        }
    }
    return rows;
}

class HushNowAnalyzeTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    QTemporaryDir folder;
};

TEST_F(HushNowAnalyzeTest, ATonePrintsWhatTheDetectorDefinitionGives) {
    struct Case {
        int rate;
        int channels;
    };
    // Mono at 48 kHz and stereo at 44.1 kHz. The expected rows come from the mono samples in both
    // cases, since every channel carries the same values.
    for (const Case c : {Case{48000, 1}, Case{44100, 2}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        const std::vector<float> samples = toneOnAndOff(c.rate, 0.5, 1.0, 1.5);
        writeWav(path("tone.wav"), samples, c.rate, c.channels);

        // These settings give the detector expectedRows models: flat weighting, peak mode, a -20
        // dB threshold, 100 ms hold-on and 300 ms hold-off.
        const ToolRun run = analyze(
            {QStringLiteral("--set"), QStringLiteral("input.weighting=flat"), QStringLiteral("--set"),
             QStringLiteral("detector.mode=peak"), QStringLiteral("--set"), QStringLiteral("detector.thresholdDb=-20"),
             QStringLiteral("--set"), QStringLiteral("detector.holdOnMs=100"), QStringLiteral("--set"),
             QStringLiteral("detector.holdOffMs=300"), path("tone.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

        QStringList lines = run.out.split(QLatin1Char('\n'));
        // split leaves an empty string after the final newline; takeLast checks that it is there
        // and removes it.
        ASSERT_EQ(lines.takeLast(), QString());  // every row ends its line
        ASSERT_EQ(lines.takeFirst(), QStringLiteral("time_s,envelope_db,raw_envelope_db,peak_db,peak_hold_db,"
                                                    "gain_reduction_db,is_over,is_triggered"));
        const std::vector<Row> expected = expectedRows(samples, c.rate, -20, 100, 300);
        // The last tick, 90, needs 90·rate/30 frames, exactly the file's length, so no partial
        // tick is left over.
        ASSERT_EQ(expected.size(), 90u);  // 3 s at 30 ticks a second
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(expected.size()));

        bool everTriggered = false;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const QStringList fields = lines[static_cast<qsizetype>(k)].split(QLatin1Char(','));
            ASSERT_EQ(fields.size(), 8) << lines[static_cast<qsizetype>(k)].toStdString();
            for (qsizetype f = 0; f < 6; ++f) {  // six decimals, no more, no fewer
                const qsizetype point = fields[f].indexOf(QLatin1Char('.'));
                ASSERT_EQ(fields[f].size() - point - 1, 6) << fields[f].toStdString();
            }
            const Row& e = expected[k];
            // Covers the tool's rounding to six decimals (up to 5e-7) plus small differences in
            // floating-point arithmetic.
            const double tolerance = 2e-6;
            SCOPED_TRACE(lines[static_cast<qsizetype>(k)].toStdString());
            EXPECT_NEAR(fields[0].toDouble(), e.time, tolerance);
            EXPECT_NEAR(fields[1].toDouble(), e.envelope, tolerance);
            EXPECT_NEAR(fields[2].toDouble(), e.raw, tolerance);
            EXPECT_NEAR(fields[3].toDouble(), e.peak, tolerance);
            EXPECT_NEAR(fields[4].toDouble(), e.peakHold, tolerance);
            EXPECT_NEAR(fields[5].toDouble(), e.gainReduction, tolerance);
            EXPECT_EQ(fields[6], e.over ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(fields[7], e.triggered ? QStringLiteral("1") : QStringLiteral("0"));
            everTriggered = everTriggered || e.triggered;
        }
        // The case means something: the tone triggers, and the silence after it releases.
        EXPECT_TRUE(everTriggered);
        EXPECT_FALSE(expected.back().triggered);
    }
}

// Qt takes the process locale from the user's; in a decimal-comma locale
// the numbers read from --set and written to the table must not change.
TEST_F(HushNowAnalyzeTest, ADecimalCommaLocaleChangesNoNumber) {
    writeWav(path("tone.wav"), toneOnAndOff(48000, 0.2, 0.6, 0.4), 48000, 1);
    const QStringList arguments = {QStringLiteral("--set"), QStringLiteral("detector.thresholdDb=-20.5"),
                                   QStringLiteral("--set"), QStringLiteral("detector.attackMs=2.5"), path("tone.wav")};
    // The two runs differ only in locale, so equal output means -20.5 and 2.5 were read, and the
    // table printed, the same under a decimal comma.
    const ToolRun c = analyze(arguments, QStringLiteral("C.UTF-8"));
    const ToolRun german = analyze(arguments, QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
    ASSERT_EQ(german.exitCode, 0) << german.err.toStdString();
    EXPECT_EQ(german.out, c.out);
    // The fractions were read whole: -20 dB gives another table.
    QStringList whole = arguments;
    whole[1] = QStringLiteral("detector.thresholdDb=-20");
    EXPECT_NE(analyze(whole, QStringLiteral("C.UTF-8")).out, c.out);
}

TEST_F(HushNowAnalyzeTest, APresetAndTrainedProfilesAreUsed) {
    writeWav(path("tone.wav"), toneOnAndOff(48000, 0.2, 0.6, 0.2), 48000, 1);
    TrainedProfile profile;
    // A random id and 32 equal weights of 1/32 each.
    profile.id = Uuid::random();
    profile.name = "Whistle";
    profile.weights.assign(32, 1.0f / 32);
    QFile profiles(path("profiles.json"));
    ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
    profiles.write(QByteArray::fromStdString(encodeProfiles({profile})));
    profiles.close();

    const ToolRun plain = analyze({path("tone.wav")});
    const ToolRun preset = analyze({QStringLiteral("--preset"), QStringLiteral("fastcomp"), path("tone.wav")});
    const ToolRun trained = analyze({QStringLiteral("--set"), QStringLiteral("sidechain.mode=trained"),
                                     QStringLiteral("--profiles"), path("profiles.json"), path("tone.wav")});
    for (const ToolRun* run : {&plain, &preset, &trained}) {
        ASSERT_EQ(run->exitCode, 0) << run->err.toStdString();
        // 0.2 + 0.6 + 0.2 s is 1 s, so a header line plus 30 rows, each ending in a newline.
        EXPECT_EQ(run->out.count(QLatin1Char('\n')), 1 + 30);
    }
    // Each setting changes what the detector sees.
    EXPECT_NE(plain.out, preset.out);
    EXPECT_NE(plain.out, trained.out);
}

// The summary judges the recording as the lesson history would: the same
// time over the threshold and the same signs as the tick rows show.
TEST_F(HushNowAnalyzeTest, SummaryIsTheLessonTheTicksDescribe) {
    // Two tone bursts: 2 s of silence, 3 s of tone, 4 s of silence, then 6 s of silence, 2 s of
    // tone, 3 s of silence. That is 20 s in all, with the bursts 10 s apart.
    std::vector<float> samples = toneOnAndOff(48000, 2, 3, 4);
    const std::vector<float> again = toneOnAndOff(48000, 6, 2, 3);
    samples.insert(samples.end(), again.begin(), again.end());
    writeWav(path("lesson.wav"), samples, 48000, 1);

    const ToolRun ticks = analyze({path("lesson.wav")});
    ASSERT_EQ(ticks.exitCode, 0) << ticks.err.toStdString();
    int overTicks = 0, signs = 0;
    bool wasTriggered = false;
    // SkipEmptyParts drops the empty string after the last newline, and mid(1) drops the header.
    const QStringList rows = ticks.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    for (const QString& row : rows) {
        const QStringList cells = row.split(QLatin1Char(','));
        // The comparison's bool adds as 0 or 1.
        overTicks += cells[6] == QLatin1String("1");
        const bool triggered = cells[7] == QLatin1String("1");
        // A sign is the trigger rising from off to on. wasTriggered starts false, so a first row
        // that is already triggered counts too.
        signs += triggered && !wasTriggered;
        wasTriggered = triggered;
    }

    const ToolRun summary = analyze({QStringLiteral("--summary"), path("lesson.wav")});
    ASSERT_EQ(summary.exitCode, 0) << summary.err.toStdString();
    const QStringList lines = summary.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0],
              "lesson_id,started_at,ended_at,duration_s,loud_s,signs,sign_s,loudest_dbfs,average_dbfs,"
              "threshold_dbfs,detector,quiet_s,paused_s,loudest_db_spl,average_db_spl,threshold_db_spl,name");
    const QStringList cells = lines[1].split(QLatin1Char(','));
    ASSERT_EQ(cells.size(), 17);
    EXPECT_EQ(cells[0], "");  // a recording has no place in the history and no date
    EXPECT_EQ(cells[3], "20.0");
    // loud_s is the over-tick count at 30 ticks a second, printed to one decimal.
    EXPECT_EQ(cells[4], QString::number(overTicks / 30.0, 'f', 1));
    EXPECT_EQ(cells[5].toInt(), signs);
    // The expected 2 matches the two separate tone bursts.
    EXPECT_EQ(signs, 2);
    // With no --set, the summary reports the threshold and detector mode the plain tick run used.
    EXPECT_EQ(cells[9], "-28.0");
    EXPECT_EQ(cells[10], "rms");
    // quiet_s is the 20 s duration less loud_s, both derived from the same over-tick count.
    EXPECT_EQ(cells[11], QString::number(20 - overTicks / 30.0, 'f', 1));
    EXPECT_EQ(cells[12], "0.0");  // a recording has no gaps
    EXPECT_EQ(cells[15], "");     // not calibrated: no dB SPL figures
}

TEST_F(HushNowAnalyzeTest, WhatItCannotUseIsOneLineOnStderrAndStatusTwo) {
    // A usable recording, so each failure below comes from one bad argument alone.
    writeWav(path("tone.wav"), toneOnAndOff(48000, 0.1, 0.1, 0.1), 48000, 1);
    QFile text(path("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a recording\n");
    text.close();
    QFile junk(path("junk.json"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Truncated JSON that cannot be parsed.
    junk.write("{\"profiles\": ");
    junk.close();

    struct Case {
        const char* what;
        QStringList arguments;
        const char* message;  // part of the line
    };
    const QString tone = path("tone.wav");
    const Case cases[] = {
        {"missing recording", {path("absent.wav")}, "absent.wav"},
        {"not a recording", {path("notes.wav")}, "notes.wav"},
        {"unknown preset", {QStringLiteral("--preset"), QStringLiteral("loudest"), tone}, "unknown preset \"loudest\""},
        {"unknown key",
         {QStringLiteral("--set"), QStringLiteral("detector.loudness=3"), tone},
         "unknown setting \"detector.loudness\""},
        {"number expected",
         {QStringLiteral("--set"), QStringLiteral("detector.thresholdDb=loud"), tone},
         "detector.thresholdDb takes a number"},
        {"flag expected",
         {QStringLiteral("--set"), QStringLiteral("detector.autoMakeup=maybe"), tone},
         "detector.autoMakeup takes true, false, 1 or 0"},
        {"enumeration expected",
         {QStringLiteral("--set"), QStringLiteral("detector.mode=loud"), tone},
         "detector.mode takes one of peak, rms"},
        {"missing profiles", {QStringLiteral("--profiles"), path("absent.json"), tone}, "absent.json"},
        {"unreadable profiles", {QStringLiteral("--profiles"), path("junk.json"), tone}, "junk.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = analyze(c.arguments);
        // Each case must give status 2, nothing on standard output, and the message as exactly one
        // line ending in a newline.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(QLatin1Char('\n')));
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }

    // Misuse of the command line is status 2 as well.
    EXPECT_EQ(analyze({}).exitCode, 2);
    // A --set with no '=' and an unknown option fail the same way as an empty command line.
    EXPECT_EQ(analyze({QStringLiteral("--set"), QStringLiteral("novalue"), tone}).exitCode, 2);
    EXPECT_EQ(analyze({QStringLiteral("--loud"), tone}).exitCode, 2);
}

}  // namespace
}  // namespace hushnow
