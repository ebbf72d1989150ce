#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace hushnow {

// A file that is always replaced whole: the new content goes to a temporary
// file in the same folder, which is then renamed over the old one, so a crash
// never leaves half a file behind.
class AtomicFile {
public:
    explicit AtomicFile(QString path);

    const QString& path() const { return path_; }

    // The whole content; no value when the file is missing or cannot be read.
    std::optional<QByteArray> read() const;

    // What is on disk now could not be used. Rather than let the next write
    // destroy it, that write first moves it to "<path>.unreadable", where the
    // user can still recover it.
    void keepAsideBeforeNextWrite();

    // Creates the folder when needed. On failure the file stays as it was and
    // one line goes to the diagnostics log (once per run of failures).
    bool write(const QByteArray& bytes);
    // Whether the last write failed, and why.
    bool isFailing() const { return failing_; }
    const QString& lastError() const { return lastError_; }

private:
    QString path_;
    bool keepAside_ = false;
    bool failing_ = false;
    QString lastError_;
};

}  // namespace hushnow
