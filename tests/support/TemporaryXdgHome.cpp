#include "tests/support/TemporaryXdgHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hushnow {
namespace {
constexpr const char* variables[3] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
}

void TemporaryXdgHome::SetUp() {
    ASSERT_TRUE(home_.isValid());
    const QString folders[3] = {configHome(), dataHome(), stateHome()};
    for (int i = 0; i < 3; ++i) {
        wasSet_[i] = qEnvironmentVariableIsSet(variables[i]);
        saved_[i] = qgetenv(variables[i]);
        qputenv(variables[i], folders[i].toUtf8());
    }
}

void TemporaryXdgHome::TearDown() {
    for (int i = 0; i < 3; ++i) {
        if (wasSet_[i])
            qputenv(variables[i], saved_[i]);
        else
            qunsetenv(variables[i]);
    }
}

QByteArray TemporaryXdgHome::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void TemporaryXdgHome::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace hushnow
