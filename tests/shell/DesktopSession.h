#pragma once

#include "tests/shell/XvfbDisplay.h"

#include <QPoint>
#include <QString>

#include <memory>

class QApplication;
class QProcess;

namespace hushnow::test {

// A desktop for the application to live on, made once per test program: a
// private X server, a system tray on it (trayer: a light panel along the top
// edge, icons on the right), and the program's QApplication on that display.
class DesktopSession {
public:
    static constexpr int screenWidth = 1920;
    static constexpr int screenHeight = 1080;

    // Starts everything; a failure is a test failure.
    static void start();
    static void stop();

    static QString display();
    // A session bus address that leads nowhere: with the variable unset,
    // libdbus would try to autolaunch a bus, forking from Qt's D-Bus thread,
    // and under the address sanitizer such a child can hang in malloc.
    static QString noSessionBus() { return QStringLiteral("unix:path=/nonexistent/hushnow-tests-session-bus"); }

    // Presses keys as xdotool names them ("ctrl+alt+shift+super+q").
    static void pressKeys(const QString& keys);
    // Clicks with the mouse button (1 left, 3 right) at a point of the screen.
    static void click(const QPoint& at, int button = 1);

private:
    static std::unique_ptr<XvfbDisplay> server_;
    static std::unique_ptr<QProcess> tray_;
    static std::unique_ptr<QApplication> app_;
};

}  // namespace hushnow::test
