/*
 * Rebuilds a main window's menu bar from scratch: an application menu wired to the caller's
 * callbacks, and a Window menu that acts on the window itself.
 */
#include "app/shell/MainMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace hushnow {
namespace {

QAction* addItem(QMenu* menu, const QString& text, const QKeySequence& shortcut, std::function<void()> action) {
    QAction* item = menu->addAction(text);
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    // The menu is the connection's context, so the callback goes away with the menu. An empty
    // callback makes the item do nothing.
    QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)] {
        if (action) action();
    });
    return item;
}

}  // namespace

void MainMenu::install(QMainWindow& window, Actions actions) {
    QMenuBar* bar = window.menuBar();
    // Cleared first, so a repeated install does not duplicate the menus.
    bar->clear();

    QMenu* app = bar->addMenu(QStringLiteral("&HushNow"));
    // These roles let Qt move About and Quit into the platform's application menu on macOS.
    addItem(app, QStringLiteral("About HushNow"), {}, std::move(actions.about))->setMenuRole(QAction::AboutRole);
    app->addSeparator();
    addItem(app, QStringLiteral("Hide HushNow"), QKeySequence(QStringLiteral("Ctrl+H")), std::move(actions.hide));
    addItem(app, QStringLiteral("Quit HushNow"), QKeySequence(QStringLiteral("Ctrl+Q")), std::move(actions.quit))
        ->setMenuRole(QAction::QuitRole);

    QMenu* windowMenu = bar->addMenu(QStringLiteral("&Window"));
    QMainWindow* target = &window;
    addItem(windowMenu, QStringLiteral("Close"), QKeySequence(QStringLiteral("Ctrl+W")), [target] { target->close(); });
    addItem(windowMenu, QStringLiteral("Minimize"), QKeySequence(QStringLiteral("Ctrl+M")),
            [target] { target->showMinimized(); });
}

}  // namespace hushnow
