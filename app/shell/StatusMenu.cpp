/*
 * Builds the tray's right-click menu from a State and a set of Actions. build makes a menu that
 * deletes itself once closed and hands it to fill. fill clears whatever the menu held, then adds
 * the items for the current state. Each item runs its action through a lambda that owns it, so the
 * actions moved in here live as long as the menu's items do.
 */
#include "app/shell/StatusMenu.h"

#include "app/platform/PlatformTexts.h"

#include <QAction>
#include <QMenu>

namespace hushnow {
namespace {

// An empty action leaves the item in the menu, but a click on it does nothing. The connection's
// context is the menu, so the connection ends when the menu is deleted.
QAction* addItem(QMenu* menu, const QString& text, std::function<void()> action, const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(text);
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)] {
        if (action) action();
    });
    return item;
}

}  // namespace

QMenu* StatusMenu::build(const State& state, Actions actions) {
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(menu, state, std::move(actions));
    return menu;
}

void StatusMenu::fill(QMenu* menu, const State& state, Actions actions) {
    // Clearing first lets fill be called again on the same exported menu without doubling its
    // items.
    menu->clear();
    if (state.isRunning) {
        addItem(menu, QStringLiteral("Pause for 10 minutes"), std::move(actions.pauseShort));
        if (state.canPauseForLesson)
            addItem(menu, QStringLiteral("Pause until the end of this lesson"), std::move(actions.pauseForLesson));
        addItem(menu, QStringLiteral("Pause until I resume"), std::move(actions.pauseUntilResumed));
    } else {
        addItem(menu, QStringLiteral("Start Listening"), std::move(actions.toggleMonitoring));
        // Until when, not something to choose.
        if (!state.pausedText.isEmpty()) menu->addAction(state.pausedText)->setEnabled(false);
    }
    addItem(menu, QStringLiteral("Show Overlay Now"), std::move(actions.flashOverlay));
    menu->addSeparator();
    addItem(menu, QStringLiteral("Open HushNow Window"), std::move(actions.openWindow));
    addItem(menu, QStringLiteral("Settings…"), std::move(actions.openSettings), QKeySequence(QStringLiteral("Ctrl+,")));
    menu->addSeparator();
    // A reminder of the global shortcut, not something to choose.
    menu->addAction(PlatformTexts::shortcutReminder())->setEnabled(false);
    addItem(menu, QStringLiteral("Quit HushNow"), std::move(actions.quit), QKeySequence(QStringLiteral("Ctrl+Q")));
}

}  // namespace hushnow
