/*
 * Creates at most one QCoreApplication per process, and only when first needed, then runs Qt's
 * test event loop for waiting.
 */
#include "tests/support/TestApplication.h"

#include <QCoreApplication>
#include <QTest>

namespace hushnow::test {

void TestApplication::ensure() {
    if (QCoreApplication::instance()) return;
    // argc, argv and the application are static because QCoreApplication keeps references to argc
    // and argv for its whole life.
    static int argc = 1;
    static char name[] = "hushnow-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

bool TestApplication::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    ensure();
    return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
}

void TestApplication::spin(std::chrono::milliseconds duration) {
    ensure();
    QTest::qWait(static_cast<int>(duration.count()));
}

}  // namespace hushnow::test
