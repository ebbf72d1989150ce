#include "app/shell/StatusMenu.h"

#include "app/platform/PlatformTexts.h"

#include <QAction>
#include <QMenu>

namespace hushnow {
namespace {

QAction* addItem(QMenu* menu, const QString& text, std::function<void()> action, const QKeySequence& shortcut = {}) {
    QAction* item = menu->addAction(text);
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)] {
        if (action) action();
    });
    return item;
}

}  // namespace

QMenu* StatusMenu::build(bool isRunning, Actions actions) {
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(menu, isRunning, std::move(actions));
    return menu;
}

void StatusMenu::fill(QMenu* menu, bool isRunning, Actions actions) {
    menu->clear();
    addItem(menu, isRunning ? QStringLiteral("Pause Listening") : QStringLiteral("Start Listening"),
            std::move(actions.toggleMonitoring));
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
