#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace hushnow::test {

// A private X server (Xvfb) on a display number it picks itself, so that
// several test programs can run side by side. Stopped when destroyed.
class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts the server with one screen of `geometry` ("WxHxDepth") and waits
    // until it accepts clients. Whether it did; `error()` says why not.
    bool start(const QString& geometry = QStringLiteral("1280x800x24"));
    // The same with one X screen per geometry, numbered in their order.
    bool start(const QStringList& screens);
    void stop();

    QString display() const { return display_; }  // ":N"
    QString error() const { return error_; }

private:
    pid_t pid_ = -1;
    QString display_;
    QString error_;
};

}  // namespace hushnow::test
