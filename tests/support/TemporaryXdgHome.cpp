/*
 * Per-test setup and file helpers. The XDG override is built only once the temporary folder is
 * known to exist, and it is dropped in TearDown, before the folder itself is destroyed.
 */
#include "tests/support/TemporaryXdgHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hushnow {
void TemporaryXdgHome::SetUp() {
    ASSERT_TRUE(home_.isValid());
    folders_.emplace(root());
}

void TemporaryXdgHome::TearDown() { folders_.reset(); }

QByteArray TemporaryXdgHome::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void TemporaryXdgHome::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace hushnow
