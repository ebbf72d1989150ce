#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace hushnow::test {

// Points the XDG base folders at folders below `root` (config, data, state)
// for the life of the object, so nothing a test or benchmark writes reaches
// the user's own folders, and puts the old values back afterwards (unset where
// they were unset). `stateOnly` moves only the state folder (the diagnostics
// log), for tests whose sound-server client keeps its own config folder.
class ScopedXdgHome {
public:
    enum class Folders { all, stateOnly };

    explicit ScopedXdgHome(const QString& root, Folders folders = Folders::all);
    ~ScopedXdgHome();
    ScopedXdgHome(const ScopedXdgHome&) = delete;
    ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

private:
    struct Saved {
        const char* name;
        bool wasSet = false;
        QByteArray value;
        bool moved = false;
    };
    std::array<Saved, 3> saved_{{{"XDG_CONFIG_HOME", false, {}, false},
                                 {"XDG_DATA_HOME", false, {}, false},
                                 {"XDG_STATE_HOME", false, {}, false}}};
};

}  // namespace hushnow::test
