#include "app/audio/LevelReadout.h"
#include "app/settings/SettingsByKey.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TestApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <sys/stat.h>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TestApplication;

// The file is replaced whole on every write, so each write gives it a new inode.
class WriteCounter {
public:
    explicit WriteCounter(const QString& path) : path_(path.toStdString()) { last_ = inode(); }
    void look() {
        const ino_t now = inode();
        if (now != last_) ++writes_;
        last_ = now;
    }
    int writes() const { return writes_; }

private:
    ino_t inode() const {
        struct stat info {};
        return ::stat(path_.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    std::string path_;
    ino_t last_ = 0;
    int writes_ = 0;
};

class SettingsWritesTest : public SettingsFixture {
protected:
    void SetUp() override {
        TestApplication::ensure();  // the delayed write needs the application's event loop
        SettingsFixture::SetUp();
    }
    double storedThreshold() const {
        const nlohmann::json json = storedJson();
        return json.is_object() && json.contains("detector.thresholdDb") ? json["detector.thresholdDb"].get<double>()
                                                                         : 0;
    }
};

TEST_F(SettingsWritesTest, ADragOf200StepsIsAFewWritesEndingWithTheLastValue) {
    const auto s = makeSettings();
    s->setOverlayOpacity(0.5);
    s->flush();
    WriteCounter counter(settingsFile());

    // A drag as the event loop delivers it: a step, then the loop runs a little.
    QElapsedTimer elapsed;
    elapsed.start();
    for (int step = 1; step <= 200; ++step) {
        s->setThresholdDb(-60 + step * 0.25);
        QCoreApplication::processEvents();
        QTest::qWait(5);
        counter.look();
    }
    const auto dragMs = elapsed.elapsed();
    // At most one write per delay while the drag lasts, and the last value soon after.
    EXPECT_TRUE(TestApplication::waitFor([&] { return storedThreshold() == -10; }, 5s));
    counter.look();
    const auto windows = dragMs / Preferences::saveDelay.count();
    std::printf("a drag of 200 steps over %lld ms: %d writes\n", static_cast<long long>(dragMs), counter.writes());
    EXPECT_GE(counter.writes(), 1);
    EXPECT_LE(counter.writes(), windows + 2);
    EXPECT_LT(counter.writes(), 200 / 4);
}

TEST_F(SettingsWritesTest, ABurstIsOneWriteAndNothingWaitsLongerThanTheDelay) {
    const auto s = makeSettings();
    WriteCounter counter(settingsFile());
    for (int step = 0; step < 200; ++step) s->setThresholdDb(-50 + step * 0.1);
    counter.look();
    EXPECT_EQ(counter.writes(), 0);  // nothing yet: the write waits for the burst
    // Without flushing or closing anything, as before a crash: the file holds it shortly.
    ASSERT_TRUE(TestApplication::waitFor([&] { return storedThreshold() == s->thresholdDb(); }, 5s));
    counter.look();
    EXPECT_EQ(counter.writes(), 1);
}

TEST_F(SettingsWritesTest, WhatIsNotYetWrittenIsWrittenWhenTheStoreGoes) {
    makeSettings()->setThresholdDb(-12.5);
    EXPECT_EQ(storedThreshold(), -12.5);
}

// A decimal-comma locale made in a folder of the test's own (no system-wide
// locale needed): the sources come with Debian's `locales` package.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const int made = QProcess::execute(QStringLiteral("localedef"),
                                           {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                            QStringLiteral("UTF-8"), folder_.filePath(QStringLiteral("de_DE.UTF-8"))});
        if (made != 0) return;
        qputenv("LOCPATH", folder_.path().toLocal8Bit());
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, "C");
        qunsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    QTemporaryDir folder_;
    bool active_ = false;
};

TEST_F(SettingsWritesTest, NumbersInTheFileDoNotFollowTheUsersLocale) {
    DecimalCommaLocale german;
    ASSERT_TRUE(german.active()) << "localedef could not make de_DE.UTF-8 (is the locales package installed?)";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");

    {
        const auto s = makeSettings();
        s->setThresholdDb(-45.3);
        s->setOverlayOpacity(0.82);
        EXPECT_EQ(SettingsByKey::assign(*s, "detector.makeupGainDb", "2.5"), std::nullopt);
        EXPECT_EQ(LevelReadout::level(-45.3, *s).text(LevelReadout::Form::withUnit), QStringLiteral("-45.3 dBFS"));
        EXPECT_EQ(LevelReadout::room(-47.7, *s).text(LevelReadout::Form::withUnit),
                  QStringLiteral("-2.4 dB under"));  // threshold -45.3
        s->setSplOffsetDb(100.4);
        s->setIsCalibrated(true);
        EXPECT_EQ(LevelReadout::level(-45.3, *s).text(LevelReadout::Form::withUnit), QStringLiteral("55 dB SPL"));
    }
    const QByteArray text = readFile(settingsFile());
    EXPECT_TRUE(text.contains("\"detector.thresholdDb\": -45.3")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"overlay.opacity\": 0.82")) << text.toStdString();
    EXPECT_FALSE(text.contains("45,3"));

    const auto again = makeSettings();
    EXPECT_EQ(again->thresholdDb(), -45.3);
    EXPECT_EQ(again->overlayOpacity(), 0.82);
    EXPECT_EQ(again->makeupGainDb(), 2.5);
    EXPECT_EQ(again->splOffsetDb(), 100.4);
}

}  // namespace
}  // namespace hushnow
