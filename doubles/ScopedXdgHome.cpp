/*
 * The constructor saves each XDG variable it redirects and marks it moved. The destructor restores
 * or unsets only the marked ones.
 */
#include "doubles/ScopedXdgHome.h"

#include <QtGlobal>

namespace hushnow::test {

ScopedXdgHome::ScopedXdgHome(const QString& root, Folders folders) {
    const QString below[3] = {root + QStringLiteral("/config"), root + QStringLiteral("/data"),
                              root + QStringLiteral("/state")};
    for (int i = 0; i < 3; ++i) {
        Saved& s = saved_[static_cast<std::size_t>(i)];
        // With stateOnly only index 2, XDG_STATE_HOME, is saved and redirected. The other two keep
        // moved false, so the destructor leaves them untouched.
        if (folders == Folders::stateOnly && i != 2) continue;
        s.wasSet = qEnvironmentVariableIsSet(s.name);
        s.value = qgetenv(s.name);
        s.moved = true;
        qputenv(s.name, below[i].toUtf8());
    }
}

ScopedXdgHome::~ScopedXdgHome() {
    for (const Saved& s : saved_) {
        if (!s.moved) continue;
        if (s.wasSet)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
}

}  // namespace hushnow::test
