/*
 * Lists the displays as switches for choosing where the sign appears, and stores the choice in
 * Settings as the string that ScreenChoice joins and parses. rebuild deletes every row, then makes
 * one row per connected screen, switched on when a stored entry matches it. It then adds one row
 * per stored entry that matches no connected screen, switched on and marked Not connected. It runs
 * at construction and whenever the stored screens change. It also runs, queued, after a screen is
 * added or removed or the main screen changes. Flipping a switch rewrites the setting, and that
 * change rebuilds the list.
 */
#include "app/ui/settings/ScreenChoiceList.h"

#include "app/overlay/ScreenChoice.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/settings/ToggleRow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace hushnow {

QString ScreenChoiceList::noneChosenNote() {
    return QStringLiteral("No screen chosen: the sign shows on the main screen.");
}

QString ScreenChoiceList::noneConnectedNote() {
    return QStringLiteral("None of the chosen screens is connected, so the sign shows on every screen.");
}

QString ScreenChoiceList::notConnectedText() { return QStringLiteral("Not connected"); }

ScreenChoiceList::ScreenChoiceList(Settings& settings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      rowsLayout_(new QVBoxLayout),
      note_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new TextLabel(QStringLiteral("Show the sign on"), TextStyle::body));
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    column->addLayout(rowsLayout_);
    note_->setWordWrap(true);
    column->addWidget(note_);

    // Rebuilt after the event that changed the screens, once Qt has them all.
    const auto later = [this] { QMetaObject::invokeMethod(this, &ScreenChoiceList::rebuild, Qt::QueuedConnection); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, later);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, later);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, later);
    connect(&settings_, &Settings::overlayScreensChanged, this, &ScreenChoiceList::rebuild);
    rebuild();
}

void ScreenChoiceList::rebuild() {
    // Later: the row whose switch was flipped may be what asked for this.
    for (ToggleRow* row : rows_) {
        row->hide();
        rowsLayout_->removeWidget(row);
        row->deleteLater();
    }
    rows_.clear();

    std::vector<ScreenIdentity> connected;
    for (const QScreen* screen : QGuiApplication::screens()) connected.push_back(ScreenIdentity::of(*screen));
    const std::vector<ScreenIdentity> chosen = ScreenChoice::parse(settings_.overlayScreens());

    const auto addRow = [this](const ScreenIdentity& identity, const QString& note, bool on) {
        auto* row = new ToggleRow(identity.label(), note);
        row->setChecked(on);
        // identity is captured by value because the handler runs long after this rebuild has
        // returned.
        connect(row, &ToggleRow::toggled, this, [this, identity](bool checked) {
            // Starts from the setting as it is now, not from the list this rebuild parsed.
            std::vector<ScreenIdentity> now = ScreenChoice::parse(settings_.overlayScreens());
            // Unchosen by its own name and model, or by the entry that stood for it.
            std::vector<ScreenIdentity> connectedNow;
            for (const QScreen* screen : QGuiApplication::screens())
                connectedNow.push_back(ScreenIdentity::of(*screen));
            std::erase_if(now, [&](const ScreenIdentity& c) {
                return c == identity || ScreenChoice::matches(c, identity, connectedNow);
            });
            // Switching on appends the identity at the end, and switching off only removes it. For
            // example, with A and B stored, turning C on stores A, B, C.
            if (checked) now.push_back(identity);
            settings_.setOverlayScreens(ScreenChoice::join(now));
        });
        rowsLayout_->addWidget(row);
        rows_.push_back(row);
    };

    const QScreen* primary = QGuiApplication::primaryScreen();
    for (std::size_t i = 0; i < connected.size(); ++i) {
        const bool on = std::any_of(chosen.begin(), chosen.end(), [&](const ScreenIdentity& c) {
            return ScreenChoice::matches(c, connected[i], connected);
        });
        // connected was built from screens() in the same order, so index i names the same screen
        // here.
        const bool isMain = primary && QGuiApplication::screens().at(static_cast<int>(i)) == primary;
        addRow(connected[i], isMain ? QStringLiteral("Main screen") : QString(), on);
    }
    for (const ScreenIdentity& c : chosen) {
        const bool present = std::any_of(connected.begin(), connected.end(), [&](const ScreenIdentity& s) {
            return ScreenChoice::matches(c, s, connected);
        });
        // Chosen screens that are absent stay listed and switched on, so they can still be
        // switched off.
        if (!present) addRow(c, notConnectedText(), true);
    }

    // Only fellBack is read from the result: whether none of the chosen screens is connected.
    const ScreenChoice::Targets targets =
        ScreenChoice::resolve(false, chosen, connected, static_cast<int>(QGuiApplication::screens().indexOf(primary)));
    // With nothing chosen, the note is the main-screen note. With screens chosen but none
    // connected, it is the fallback note in orange. Otherwise the note is empty and hidden.
    const QString note = chosen.empty() ? noneChosenNote() : targets.fellBack ? noneConnectedNote() : QString();
    note_->setText(note);
    note_->setColorRole(targets.fellBack ? ThemeColor::orange : ThemeColor::secondary);
    note_->setVisible(!note.isEmpty());
}

}  // namespace hushnow
