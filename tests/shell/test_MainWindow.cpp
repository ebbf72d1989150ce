// The main window: opened from every place that opens it, on the right tab,
// with its menus, its frame kept between runs, and the application back in
// the tray alone once it closes.
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Popover.h"
#include "app/ui/navigation/AppNavigation.h"
#include "tests/shell/AppFixture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <functional>

namespace hushnow::test {
namespace {

// Searches by exact text, ampersands included, and returns null when no action matches.
QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Opens the popover first, because the panel's buttons only exist inside its content, then clicks
// the first button with this accessible name.
void clickPanelButton(AppDelegate& app, const QString& accessibleName) {
    app.togglePopover();
    ASSERT_TRUE(app.popover()->isShown());
    const auto buttons = app.popover()->content()->findChildren<QAbstractButton*>();
    const auto button = std::find_if(buttons.begin(), buttons.end(),
                                     [&](QAbstractButton* b) { return b->accessibleName() == accessibleName; });
    ASSERT_NE(button, buttons.end()) << accessibleName.toStdString();
    (*button)->click();
}

void triggerTrayItem(AppDelegate& app, const QString& text) {
    // The status menu is built fresh on each call and is owned here, so it is deleted once the
    // item has been triggered.
    std::unique_ptr<QMenu> menu(app.buildStatusMenu());
    QAction* item = menuItem(menu.get(), text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    item->trigger();
}

struct OpenCase {
    const char* name;
    std::function<void(AppDelegate&)> open;
    MainTab tab;
};

// Lets gtest print a case by its name instead of the bytes of the struct, whose std::function
// member has no printer.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpeningTheMainWindow : public AppFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpeningTheMainWindow, ShowsItOnTheTabAskedForAndLeavesTheTray) {
    AppDelegate& app = launch();
    waitUntilDocked();
    // Somewhere else than where it should end up.
    app.navigation().setSelectedTab(GetParam().tab == MainTab::train ? MainTab::home : MainTab::train);
    GetParam().open(app);

    MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("HushNow"));
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::regular);
    EXPECT_FALSE(app.popover()->isShown());
    EXPECT_FALSE(app.navigation().isPopoverShown());
    // The Home and Train tabs draw a spectrum while shown; Settings does not.
    const int spectrumViews = GetParam().tab == MainTab::settings ? 0 : 1;
    // The spectrum claim is released and taken asynchronously, so the count is polled for up to
    // two seconds rather than read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.monitor().spectrumClients() == spectrumViews; }, 2000))
        << app.monitor().spectrumClients();
    EXPECT_EQ(app.navigation().selectedTab(), GetParam().tab);
    // The tab widget's index equals the MainTab value, so the view and the navigation agree.
    EXPECT_EQ(window->view()->tabs()->currentIndex(), static_cast<int>(GetParam().tab));
    // Still so once the delayed assignments have run.
    QTest::qWait(AppDelegate::secondTabAssignmentMs + 100);
    EXPECT_EQ(app.navigation().selectedTab(), GetParam().tab);
}

// Test names come from each case's name field, which gtest requires to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Actions, OpeningTheMainWindow,
    ::testing::Values(
        OpenCase{"openWindow", [](AppDelegate& app) { app.openWindow(); }, MainTab::home},
        OpenCase{"openScope", [](AppDelegate& app) { app.openScope(); }, MainTab::home},
        OpenCase{"openSettings", [](AppDelegate& app) { app.openSettings(); }, MainTab::settings},
        OpenCase{"panelSettingsButton",
                 [](AppDelegate& app) { clickPanelButton(app, QStringLiteral("Open settings")); }, MainTab::settings},
        OpenCase{"panelScopeButton", [](AppDelegate& app) { clickPanelButton(app, QStringLiteral("Open the scope")); },
                 MainTab::home},
        OpenCase{"trayOpenWindow",
                 [](AppDelegate& app) { triggerTrayItem(app, QStringLiteral("Open HushNow Window")); }, MainTab::home},
        OpenCase{"traySettings", [](AppDelegate& app) { triggerTrayItem(app, QStringLiteral("Settings…")); },
                 MainTab::settings},
        OpenCase{"reopenOnTheCurrentTab",
                 [](AppDelegate& app) {
                     app.navigation().setSelectedTab(MainTab::train);
                     // Returns true when the reopen is handled.
                     EXPECT_TRUE(app.applicationShouldHandleReopen());
                 },
                 MainTab::train}),
    [](const auto& info) { return std::string(info.param.name); });

using MainWindowTest = AppFixture;

// The tabs run Home, Train, Settings, History at indexes 0 to 3, each with an icon.
TEST_F(MainWindowTest, HasTheFourTabsWithTheirSymbolsAndFollowsTheNavigationBothWays) {
    AppDelegate& app = launch();
    app.showMain(MainTab::home);
    QTabWidget* tabs = app.mainWindow()->view()->tabs();
    ASSERT_EQ(tabs->count(), 4);
    const char* titles[] = {"Home", "Train", "Settings", "History"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(titles[i]));
        EXPECT_FALSE(tabs->tabIcon(i).isNull());
    }
    EXPECT_GE(app.mainWindow()->view()->minimumWidth(), MainView::smallestWidth);
    EXPECT_GE(app.mainWindow()->view()->minimumHeight(), MainView::smallestHeight);

    // A click on a tab updates the navigation, and a change in the navigation moves the tab
    // widget, here to index 2 for Settings.
    tabs->setCurrentIndex(1);  // the user picks Train
    EXPECT_EQ(app.navigation().selectedTab(), MainTab::train);
    app.navigation().setSelectedTab(MainTab::settings);
    EXPECT_EQ(tabs->currentIndex(), 2);
}

// The first open is centred on the primary screen's available area within two pixels, measured as
// Manhattan distance.
TEST_F(MainWindowTest, OpensCentredAt1040By860AndThenWhereTheUserLeftIt) {
    AppDelegate& app = launch();
    app.showMain(MainTab::home);
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(MainWindow::initialWidth, MainWindow::initialHeight));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((window->geometry().center() - screenCentre).manhattanLength(), 2);

    window->setGeometry(120, 90, 1100, 900);
    // Window managers apply geometry asynchronously, so the test waits before recording the frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() == QRect(120, 90, 1100, 900); }, 5000));
    const QRect left = window->geometry();
    window->close();
    // Closing the window stores its frame under frameKey in the preferences, and the second launch
    // restores exactly that rectangle.
    EXPECT_TRUE(settings().preferences().text(MainWindow::frameKey).has_value());

    // The next run, from the preferences file.
    AppDelegate& next = launch();
    next.showMain(MainTab::home);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next.mainWindow()));
    EXPECT_EQ(next.mainWindow()->geometry(), left);
}

TEST_F(MainWindowTest, ClosingItPutsTheApplicationBackInTheTrayAndKeepsTheWindowForNextTime) {
    AppDelegate& app = launch();
    std::vector<ActivationPolicy> changes;
    // Records every activation policy change, so that it can be checked that close and reopen emit
    // exactly one change each.
    QObject::connect(&app, &AppDelegate::activationPolicyChanged, [&](ActivationPolicy p) { changes.push_back(p); });
    app.showMain(MainTab::settings);
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.activationPolicy() == ActivationPolicy::accessory; }, 5000));
    EXPECT_FALSE(window->isVisible());
    // Closing hides the window but keeps the same object, which the next showMain reuses.
    EXPECT_EQ(app.mainWindow(), window);

    app.showMain(MainTab::home);
    EXPECT_EQ(app.mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(changes,
              (std::vector{ActivationPolicy::regular, ActivationPolicy::accessory, ActivationPolicy::regular}));
}

TEST_F(MainWindowTest, ItsMenuBarHasTheApplicationAndWindowMenus) {
    AppDelegate& app = launch();
    app.showMain(MainTab::home);
    MainWindow* window = app.mainWindow();
    const auto menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    QMenu* appMenu = menus[0]->menu();
    QMenu* windowMenu = menus[1]->menu();
    ASSERT_NE(appMenu, nullptr);
    ASSERT_NE(windowMenu, nullptr);
    EXPECT_EQ(windowMenu->title().remove(QLatin1Char('&')), QStringLiteral("Window"));

    struct Item {
        QMenu* menu;
        const char* text;
        const char* shortcut;
    };
    // An empty shortcut string gives an empty QKeySequence, so About must have no shortcut.
    const Item items[] = {
        {appMenu, "About HushNow", ""},  {appMenu, "Hide HushNow", "Ctrl+H"}, {appMenu, "Quit HushNow", "Ctrl+Q"},
        {windowMenu, "Close", "Ctrl+W"}, {windowMenu, "Minimize", "Ctrl+M"},
    };
    for (const Item& item : items) {
        QAction* a = menuItem(item.menu, QString::fromLatin1(item.text));
        ASSERT_NE(a, nullptr) << item.text;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut))) << item.text;
    }
    // Index 1 of the application menu is a separator, placed right after About.
    EXPECT_TRUE(appMenu->actions()[1]->isSeparator());

    menuItem(appMenu, QStringLiteral("Quit HushNow"))->trigger();
    // The fixture counts quit requests instead of ending the test process.
    EXPECT_EQ(quitRequests, 1);
    menuItem(windowMenu, QStringLiteral("Close"))->trigger();
    EXPECT_FALSE(window->isVisible());
    // Close from the Window menu returns the application to the tray's accessory policy, as
    // closing the frame does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.activationPolicy() == ActivationPolicy::accessory; }, 5000));

    app.showMain(MainTab::home);
    menuItem(appMenu, QStringLiteral("Hide HushNow"))->trigger();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace hushnow::test
