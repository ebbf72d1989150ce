// The settings folder fills up or turns read-only while the program runs: a
// tmpfs of a few hundred kilobytes mounted for the test (it needs the right
// to mount, which the test machine's root has; elsewhere it is skipped).
#include "app/settings/Preferences.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TestApplication;

bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small folder of its own, gone with the object.
class SmallDisk {
public:
    SmallDisk() {
        mounted_ = dir_.isValid() &&
                   run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                 QStringLiteral("size=256k"), QStringLiteral("tmpfs"), dir_.path()});
    }
    ~SmallDisk() {
        if (mounted_) run(QStringLiteral("umount"), {dir_.path()});
    }
    bool isMounted() const { return mounted_; }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Fills it to the last byte with one file; emptying removes that file.
    void fill() {
        QFile filler(path(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    }
    void empty() { ASSERT_TRUE(QFile::remove(path(QStringLiteral("filler")))); }
    void setReadOnly(bool readOnly) {
        ASSERT_TRUE(run(QStringLiteral("mount"),
                        {QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                         dir_.path()}));
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

enum class Fault { full, readOnly };

struct FaultCase {
    const char* name;
    Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The diagnostics log in a temporary home.
class SettingsOnAFaultyDisk : public TemporaryXdgHome, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SettingsOnAFaultyDisk, ChangesAreKeptToldOnceAndWrittenWhenTheDiskTakesThemAgain) {
    TestApplication::ensure();
    SmallDisk disk;
    if (!disk.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString file = disk.path(QStringLiteral("HushNow/settings.json"));
    const auto onDisk = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    Preferences preferences(file);
    QStringList told;
    preferences.setWriteFailureHandler([&](const QString& reason) { told << reason; });
    preferences.setNumber("detector.thresholdDb", -30);
    preferences.flush();
    const QByteArray before = onDisk();
    ASSERT_TRUE(before.contains("-30")) << before.toStdString();

    if (GetParam().fault == Fault::full)
        disk.fill();
    else
        disk.setReadOnly(true);
    // Changes go on while the disk refuses them, as a drag does.
    for (int k = 1; k <= 5; ++k) {
        preferences.setNumber("detector.thresholdDb", -30 - k);
        TestApplication::spin(Preferences::saveDelay * 2);
    }
    // Read back from memory, told once, and the file as it was.
    EXPECT_EQ(preferences.number("detector.thresholdDb"), -35);
    EXPECT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(onDisk(), before);
    // No temporary files left behind filling the folder.
    EXPECT_EQ(QDir(disk.path(QStringLiteral("HushNow"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("settings.json")});

    // Room again: written without another change.
    if (GetParam().fault == Fault::full)
        disk.empty();
    else
        disk.setReadOnly(false);
    ASSERT_TRUE(TestApplication::waitFor([&] { return onDisk().contains("-35"); }, Preferences::retryDelay * 2 + 5s))
        << onDisk().toStdString();
    EXPECT_EQ(told.size(), 1);

    // A new failure later is a new thing to tell.
    if (GetParam().fault == Fault::full)
        disk.fill();
    else
        disk.setReadOnly(true);
    preferences.setNumber("detector.thresholdDb", -40);
    preferences.flush();
    EXPECT_EQ(told.size(), 2);
    if (GetParam().fault == Fault::readOnly) disk.setReadOnly(false);
    preferences.setWriteFailureHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsOnAFaultyDisk,
                         ::testing::Values(FaultCase{"full", Fault::full}, FaultCase{"readOnly", Fault::readOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hushnow
