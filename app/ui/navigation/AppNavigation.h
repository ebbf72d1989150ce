#pragma once

#include "app/ui/navigation/MainTab.h"

#include <QObject>

namespace hushnow {

// Which tab the main window shows and whether the menu-bar popover is open.
// Views read it to decide whether they are on screen and should refresh fast.
class AppNavigation : public QObject {
    Q_OBJECT
public:
    explicit AppNavigation(QObject* parent = nullptr);

    MainTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(MainTab tab);

    bool isPopoverShown() const { return isPopoverShown_; }
    void setIsPopoverShown(bool shown);

signals:
    void selectedTabChanged(hushnow::MainTab tab);
    void isPopoverShownChanged(bool shown);

private:
    MainTab selectedTab_ = MainTab::home;
    bool isPopoverShown_ = false;
};

}  // namespace hushnow
