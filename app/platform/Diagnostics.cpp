#include "app/platform/Diagnostics.h"

#include "app/platform/AppPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace hushnow::Diagnostics {
namespace {

int openForAppend(const QByteArray& path) {
    int fd;
    do {
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One write() with O_APPEND puts the whole line at the end in one piece, which
// is what lets concurrent callers go without a lock.
void append(const QByteArray& bytes) {
    const QString file = AppPaths::logFile();
    const QByteArray path = QFile::encodeName(file);
    int fd = openForAppend(path);
    if (fd < 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        fd = openForAppend(path);
    }
    if (fd < 0) return;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        data += written;
        left -= written;
    }
    ::close(fd);
}

}  // namespace

QString timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (!gmtime_r(&now, &utc)) return QStringLiteral("0000-00-00T00:00:00Z");
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

void log(const QString& message) {
    try {
        const QString line = timestamp() + QLatin1String("  ") + message + QLatin1Char('\n');
        append(line.toUtf8());
    } catch (...) {
        // Logging never fails towards the caller, not even when memory runs out.
    }
}

void log(std::string_view utf8Message) {
    try {
        // Text that is not UTF-8 cannot be written without loss: write nothing.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString message = decoder(QByteArrayView(utf8Message.data(), qsizetype(utf8Message.size())));
        if (decoder.hasError()) return;
        log(message);
    } catch (...) {
    }
}

void log(const char* utf8Message) { log(std::string_view(utf8Message ? utf8Message : "")); }

}  // namespace hushnow::Diagnostics
