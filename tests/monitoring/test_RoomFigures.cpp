/*
 * Tests the room-figures path from start to end. RoomFiguresTally keeps a five-minute energy-mean
 * level and the share of over-threshold ticks in the current lesson. prometheusText turns a
 * RoomFigures into Prometheus exposition text. RoomFiguresWriter samples a monitor each second and
 * writes that text into a managed textfile folder. The writer tests rebuild the monitor over
 * settings whose managed layer is read from managed.json, feed it a constant signal and read the
 * file back. The last test serves the folder through a real prometheus-node-exporter and scrapes
 * it over loopback HTTP.
 */
#include "app/monitoring/RoomFigures.h"
#include "app/monitoring/RoomFiguresWriter.h"
#include "app/settings/SettingsLayer.h"
#include "tests/audio/MonitorFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace hushnow {
namespace {

TEST(RoomFiguresTally, TheLevelIsTheEnergyMeanOfTheLastFiveMinutes) {
    RoomFiguresTally tally;
    EXPECT_EQ(tally.leq5mDb(), std::nullopt);
    // Seconds are averaged as power, not as decibels: 60 and 70 dB become 1e6 and 1e7, and their
    // mean of 5.5e6 reads 10·log10(5.5e6).
    tally.addSecond(60);
    tally.addSecond(70);
    EXPECT_NEAR(*tally.leq5mDb(), 10 * std::log10((1e6 + 1e7) / 2), 1e-9);  // 67.4, not the plain mean 65
    // Five minutes later only the newest seconds count.
    for (int i = 0; i < RoomFiguresTally::leqSeconds; ++i) tally.addSecond(40);
    // After leqSeconds seconds of 40, the earlier 60 and 70 have left the window, so the mean is
    // exactly 40.
    EXPECT_NEAR(*tally.leq5mDb(), 40, 1e-9);
    tally.addSecond(std::nan(""));  // a level that measured nothing is no second
    EXPECT_NEAR(*tally.leq5mDb(), 40, 1e-9);
}

TEST(RoomFiguresTally, TheShareOverIsThatOfTheLastLesson) {
    RoomFiguresTally tally;
    // Before any lesson there is no share at all; right after lessonStarted the share is 0 rather
    // than empty.
    EXPECT_EQ(tally.lessonOverShare(), std::nullopt);
    tally.lessonStarted();
    EXPECT_EQ(tally.lessonOverShare(), 0.0);
    for (bool over : {true, false, false, false}) tally.tick(over);
    // One over tick in four gives 0.25.
    EXPECT_EQ(tally.lessonOverShare(), 0.25);
    tally.lessonStarted();
    // A new lesson starts its counts over: one over tick gives 1.0, and the three quiet ticks of
    // the previous lesson no longer count.
    tally.tick(true);
    EXPECT_EQ(tally.lessonOverShare(), 1.0);
}

// One exposition case: the figures to render, the room label, the whole lines that must appear and
// the fragments that must be missing.
struct TextCase {
    const char* name;
    RoomFigures figures;
    const char* room;
    std::vector<std::string> lines;   // present, whole
    std::vector<std::string> absent;  // pieces that must not be there
};

// RoomFigures fields in order, as the expectations show: level, lesson share, signs, calibrated,
// listening. Without a level or share, those series are left out. The level's scale label is spl
// when calibrated and fs otherwise. Quotes, backslashes and the newline in a room name come out
// escaped.
const TextCase textCases[] = {
    {"BeforeAnyListening",
     {std::nullopt, std::nullopt, 0, false, false},
     "R101",
     {"hushnow_room_signs_total{room=\"R101\"} 0", "hushnow_room_calibrated{room=\"R101\"} 0",
      "hushnow_room_listening{room=\"R101\"} 0", "# TYPE hushnow_room_signs_total counter"},
     {"hushnow_room_leq5m_db{", "hushnow_room_lesson_over_threshold_ratio{"}},
    {"CalibratedAndListening",
     {54.25, 0.125, 3, true, true},
     "R101",
     {"hushnow_room_leq5m_db{room=\"R101\",scale=\"spl\"} 54.25",
      "hushnow_room_lesson_over_threshold_ratio{room=\"R101\"} 0.125", "hushnow_room_signs_total{room=\"R101\"} 3",
      "hushnow_room_calibrated{room=\"R101\"} 1", "hushnow_room_listening{room=\"R101\"} 1"},
     {}},
    {"UncalibratedLevelIsFullScale",
     {-31.5, 0.0, 0, false, true},
     "R101",
     {"hushnow_room_leq5m_db{room=\"R101\",scale=\"fs\"} -31.5"},
     {}},
    {"RoomNameIsEscaped",
     {std::nullopt, std::nullopt, 0, false, false},
     "Art \"B\"\\2\nnorth",
     {"hushnow_room_listening{room=\"Art \\\"B\\\"\\\\2\\nnorth\"} 0"},
     {}},
};

class PrometheusText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrometheusText, WritesTheExpositionFormat) {
    const TextCase& c = GetParam();
    const std::string text = prometheusText(c.figures, QString::fromUtf8(c.room));
    // Emptiness is checked first because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Each expected line is searched for with a newline on both sides, so it must be a whole line
    // and not part of a longer one; a line at the very start of the text would not be found this
    // way.
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << text;
    for (const std::string& piece : c.absent) EXPECT_EQ(text.find(piece), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Figures, PrometheusText, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A monitor on fakes over settings whose managed.json may turn the figures on.
class RoomFiguresWriterTest : public test::MonitorTest {
protected:
    void manage(const std::string& json) {
        // The monitor is dropped before the settings it reads are replaced, and makeMonitor
        // rebuilds it over the new ones.
        monitor.reset();
        const QString file = filePath("etc/xdg/HushNow/managed.json");
        writeFile(file, QByteArray::fromStdString(json));
        settings = std::make_unique<Settings>(filePath("settings.json"),
                                              SettingsLayers{SettingsLayer(), SettingsLayer::load({file})});
        settings->setWeighting(LevelWeighting::flat);
        makeMonitor();
    }
    QString textfileDir() const { return filePath("textfile"); }
    std::string managedOn() const {
        // Turns the writer on with a folder inside the test home and a calibration offset of 100
        // dB, so a -20 dBFS room reads 80 on the spl scale.
        return R"({"monitoring.textfileDirectory": ")" + textfileDir().toStdString() +
               R"(", "input.isCalibrated": true, "input.splOffsetDb": 100})";
    }
    // Listening to a steady -20 dBFS for `seconds`, a tick and a sampled second each.
    void listen(RoomFiguresWriter& writer, int seconds) {
        startListening();
        useInstantPeakDetector();
        auto signal = test::TestSignal::constant(0.1f, 4800);
        for (int s = 1; s <= seconds; ++s) {
            // The same constant block is fed before every tick, so each sampled second sees the
            // same level.
            feed(signal);
            tickAt(s);
            writer.sampleSecond();
        }
    }
};

TEST_F(RoomFiguresWriterTest, WritesNothingUnlessTheSchoolTurnsItOn) {
    // The user's own file cannot turn it on: only a managed folder counts.
    writeFile(filePath("settings.json"),
              QByteArray::fromStdString(R"({"monitoring.textfileDirectory": ")" + textfileDir().toStdString() + "\"}"));
    manage(R"({"detector.ratio": 4})");
    RoomFiguresWriter writer(*monitor, *settings, QStringLiteral("R101"));
    // With no managed folder the writer has no file, and writing after listening must not even
    // create the folder.
    EXPECT_EQ(writer.file(), std::nullopt);
    listen(writer, 2);
    writer.write();
    EXPECT_FALSE(QFileInfo::exists(textfileDir()));
}

TEST_F(RoomFiguresWriterTest, KeepsTheFileUpToDateWithTheRoom) {
    manage(managedOn());
    RoomFiguresWriter writer(*monitor, *settings, QStringLiteral("R101"));
    const QString file = textfileDir() + QStringLiteral("/hushnow.prom");
    // The file is hushnow.prom inside the managed folder, and it already exists right after
    // construction, reporting that the room is not listening.
    ASSERT_EQ(writer.file(), file);
    EXPECT_TRUE(QString::fromUtf8(readFile(file)).contains(QStringLiteral("hushnow_room_listening{room=\"R101\"} 0")));

    listen(writer, 3);
    writer.write();
    const QString text = QString::fromUtf8(readFile(file));
    EXPECT_TRUE(text.contains(QStringLiteral("hushnow_room_listening{room=\"R101\"} 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("hushnow_room_calibrated{room=\"R101\"} 1")));
    const RoomFigures figures = writer.figures();
    ASSERT_TRUE(figures.leq5mDb);
    EXPECT_NEAR(*figures.leq5mDb, 80, 0.1);  // -20 dBFS with the machine's calibration of +100
    EXPECT_EQ(figures.lessonOverShare, 1.0);
    EXPECT_GE(figures.signs, 1u);
    // The finished file must be readable by other users, not only by its owner.
    EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    // Nothing but the finished file in the folder: the collector reads every *.prom.
    EXPECT_EQ(QDir(textfileDir()).entryList(QDir::Files), QStringList{QStringLiteral("hushnow.prom")});
}

// The five-minute level is the room's, as every figure of it: a steady offset
// that the voice band keeps from the detector is still what the room reads.
TEST_F(RoomFiguresWriterTest, TheLevelIsTheRoomsBeforeTheBandFilter) {
    manage(managedOn());
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    RoomFiguresWriter writer(*monitor, *settings, QStringLiteral("R101"));
    listen(writer, 3);
    // The voice band leaves the steady signal below -60 at the detector, yet the five-minute level
    // stays at 80 because it is taken before that filter.
    EXPECT_LT(monitor->snapshot().envelopeDb, -60);
    ASSERT_TRUE(writer.figures().leq5mDb);
    EXPECT_NEAR(*writer.figures().leq5mDb, 80, 0.1);
}

// The node exporter's answer to GET /metrics, or empty when it does not answer.
QByteArray scrape(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // An exporter that is not listening yet gives an empty reply, which the caller treats as a
    // reason to try again.
    if (!socket.waitForConnected(2000)) return {};
    // HTTP/1.0 has the server close after one answer, so reading until waitForReadyRead gives up
    // collects the whole reply.
    socket.write("GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(5000)) reply += socket.readAll();
    // Picks up any bytes that arrived with the close, after the last wait returned false.
    reply += socket.readAll();
    return reply;
}

TEST_F(RoomFiguresWriterTest, ANodeExporterServesTheRoomsFigures) {
    const QString exporter = QStandardPaths::findExecutable(QStringLiteral("prometheus-node-exporter"));
    ASSERT_FALSE(exporter.isEmpty()) << "scripts/install-deps installs prometheus-node-exporter";
    manage(managedOn());
    RoomFiguresWriter writer(*monitor, *settings, QStringLiteral("R101"));
    listen(writer, 3);
    writer.write();

    // A free loopback port, then the exporter on it with only the text-file collector.
    quint16 port = 0;
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port; the probe closes at the end of this scope,
        // which frees the port for the exporter to bind.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QProcess node;
    // Channels are merged so the failure message below shows everything the exporter printed.
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(exporter, {QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port),
                          QStringLiteral("--collector.disable-defaults"), QStringLiteral("--collector.textfile"),
                          QStringLiteral("--collector.textfile.directory=") + textfileDir()});
    ASSERT_TRUE(node.waitForStarted());
    QByteArray metrics;
    const QDeadlineTimer deadline(60000);
    // Polls until a scrape answers, the exporter exits, or sixty seconds pass, pausing 100 ms
    // after each failed try.
    while (metrics.isEmpty() && !deadline.hasExpired() && node.state() == QProcess::Running) {
        metrics = scrape(port);
        if (metrics.isEmpty()) QThread::msleep(100);
    }
    node.terminate();
    node.waitForFinished();
    // An empty result reports the exporter's own output, so the failure shows why it never
    // answered.
    ASSERT_FALSE(metrics.isEmpty()) << node.readAll().toStdString();
    const QString text = QString::fromUtf8(metrics);
    for (const char* line :
         {"hushnow_room_listening{room=\"R101\"} 1", "hushnow_room_calibrated{room=\"R101\"} 1",
          "hushnow_room_lesson_over_threshold_ratio{room=\"R101\"} 1", "node_textfile_scrape_error 0"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    // The level line must read 80 on the spl scale: the steady -20 dBFS signal plus the offset of
    // 100.
    EXPECT_TRUE(text.contains(QLatin1String("hushnow_room_leq5m_db{room=\"R101\",scale=\"spl\"} 80")))
        << text.toStdString();
}

}  // namespace
}  // namespace hushnow
