/*
 * Turns the sign's stored choice of screens into the indices of the displays to draw on.
 * ScreenIdentity names a display by its connector name and model and stores it as "name|model",
 * one display per line. parse reads those lines, dropping empty and repeated entries, and join
 * writes them back. resolve first builds identities for the connected displays. It then picks
 * every display, the primary display alone, the chosen displays that match, or every display with
 * fellBack set.
 */
#include "app/overlay/ScreenChoice.h"

#include "app/settings/Settings.h"

#include <QScreen>

#include <algorithm>

namespace hushnow {

ScreenIdentity ScreenIdentity::of(const QScreen& screen) {
    // A platform that names no screens: where it sits is all there is to know it by.
    if (screen.name().isEmpty() && screen.model().isEmpty()) {
        // The position text becomes the name, so a nameless display is stored and compared like
        // any other.
        const QPoint at = screen.geometry().topLeft();
        return {QStringLiteral("Screen at %1,%2").arg(at.x()).arg(at.y()), {}};
    }
    return {screen.name(), screen.model()};
}

QString ScreenIdentity::stored() const { return model.isEmpty() ? name : name + QLatin1Char('|') + model; }

ScreenIdentity ScreenIdentity::fromStored(const QString& text) {
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    // A line without a bar is a name alone: "HDMI-1" gives name "HDMI-1" and an empty model.
    // Spaces around the bar are trimmed away.
    if (bar < 0) return {text.trimmed(), {}};
    return {text.left(bar).trimmed(), text.mid(bar + 1).trimmed()};
}

QString ScreenIdentity::label() const {
    // Avoids labels such as "X (X)" when the model repeats the name.
    if (model.isEmpty() || model == name) return name;
    return name + QStringLiteral(" (") + model + QLatin1Char(')');
}

std::vector<ScreenIdentity> ScreenChoice::parse(const QString& stored) {
    std::vector<ScreenIdentity> chosen;
    for (const QString& line : stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        ScreenIdentity identity = ScreenIdentity::fromStored(line);
        // A line such as "|" or " | " leaves both parts empty and chooses nothing.
        if (identity.name.isEmpty() && identity.model.isEmpty()) continue;
        if (std::find(chosen.begin(), chosen.end(), identity) == chosen.end()) chosen.push_back(std::move(identity));
    }
    return chosen;
}

QString ScreenChoice::join(const std::vector<ScreenIdentity>& chosen) {
    QStringList lines;
    for (const ScreenIdentity& identity : chosen) lines.append(identity.stored());
    return lines.join(QLatin1Char('\n'));
}

bool ScreenChoice::matches(const ScreenIdentity& chosen, const ScreenIdentity& screen,
                           const std::vector<ScreenIdentity>& connected) {
    if (chosen == screen) return true;
    // With no model there is nothing else to know the display by, so only an exact match counts.
    if (chosen.model.isEmpty() || chosen.model != screen.model) return false;
    // Plugged into another port: its model is what is left to know it by.
    return std::find(connected.begin(), connected.end(), chosen) == connected.end();
}

ScreenChoice::Targets ScreenChoice::resolve(bool allScreens, const std::vector<ScreenIdentity>& chosen,
                                            const std::vector<ScreenIdentity>& connected, int primary) {
    Targets targets;
    const auto every = [&] {
        for (int i = 0; i < static_cast<int>(connected.size()); ++i) targets.screens.push_back(i);
    };
    if (allScreens) {
        every();
        return targets;
    }
    if (chosen.empty()) {
        // An unknown primary (index -1) gives no screens at all, and fellBack stays false because
        // nothing was chosen.
        if (primary >= 0 && primary < static_cast<int>(connected.size())) targets.screens.push_back(primary);
        return targets;
    }
    for (int i = 0; i < static_cast<int>(connected.size()); ++i) {
        const bool wanted = std::any_of(chosen.begin(), chosen.end(), [&](const ScreenIdentity& c) {
            return matches(c, connected[static_cast<std::size_t>(i)], connected);
        });
        if (wanted) targets.screens.push_back(i);
    }
    if (targets.screens.empty()) {
        targets.fellBack = true;
        every();
    }
    return targets;
}

ScreenChoice::Targets ScreenChoice::resolve(const Settings& settings, const QList<QScreen*>& screens,
                                            const QScreen* primary) {
    std::vector<ScreenIdentity> connected;
    connected.reserve(static_cast<std::size_t>(screens.size()));
    for (const QScreen* screen : screens) connected.push_back(ScreenIdentity::of(*screen));
    // indexOf gives -1 when the primary is not among the screens.
    return resolve(settings.overlayOnAllScreens(), parse(settings.overlayScreens()), connected,
                   static_cast<int>(screens.indexOf(primary)));
}

}  // namespace hushnow
