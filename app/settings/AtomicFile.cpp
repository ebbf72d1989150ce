#include "app/settings/AtomicFile.h"

#include "app/platform/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace hushnow {

AtomicFile::AtomicFile(QString path) : path_(std::move(path)) {}

std::optional<QByteArray> AtomicFile::read() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

void AtomicFile::keepAsideBeforeNextWrite() { keepAside_ = true; }

bool AtomicFile::write(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (keepAside_ && QFile::exists(path_)) {
        const QString aside = path_ + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (QFile::rename(path_, aside))
            Diagnostics::log(QStringLiteral("kept the unreadable %1 as %2").arg(path_, aside));
    }
    keepAside_ = false;

    QSaveFile file(path_);
    // Flushed before the commit: a commit does not see a write that fails
    // only as its buffer is flushed (a full disk), and would put the short
    // temporary file in place of the good one.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    lastError_ = written ? QString() : file.errorString();
    if (!written && !failing_) Diagnostics::log(QStringLiteral("could not write %1: %2").arg(path_, lastError_));
    failing_ = !written;
    return written;
}

}  // namespace hushnow
