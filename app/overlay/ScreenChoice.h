#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QScreen;

namespace hushnow {

class Settings;

// A display as the sign's choice of screens remembers it: by the connector's
// name and the monitor's model, so that a projector unplugged and plugged in
// again (even into another port) is the same choice.
struct ScreenIdentity {
    QString name;
    QString model;

    // A screen without a name or model is known by where it sits ("Screen at 0,0").
    static ScreenIdentity of(const QScreen& screen);

    // "name|model", as stored; the model may be empty.
    QString stored() const;
    static ScreenIdentity fromStored(const QString& text);
    // "HDMI-1 (EPSON Projector)", as the settings list it.
    QString label() const;

    bool operator==(const ScreenIdentity&) const = default;
};

// Which displays carry the sign. On every screen unless the user turned that
// off; then on the chosen screens that are connected, on every screen when
// none of them is (so a projector left unplugged never hides the sign), and
// on the main screen alone when none is chosen.
struct ScreenChoice {
    struct Targets {
        std::vector<int> screens;  // indices into the displays given, in their order
        bool fellBack = false;     // screens were chosen but none is connected
    };

    static std::vector<ScreenIdentity> parse(const QString& stored);
    static QString join(const std::vector<ScreenIdentity>& chosen);

    // Whether `chosen` stands for `screen`: the same name and model, or the
    // same (non-empty) model when no display has the chosen name and model.
    static bool matches(const ScreenIdentity& chosen, const ScreenIdentity& screen,
                        const std::vector<ScreenIdentity>& connected);

    static Targets resolve(bool allScreens, const std::vector<ScreenIdentity>& chosen,
                           const std::vector<ScreenIdentity>& connected, int primary);

    // The same for the displays connected now.
    static Targets resolve(const Settings& settings, const QList<QScreen*>& screens, const QScreen* primary);
};

}  // namespace hushnow
