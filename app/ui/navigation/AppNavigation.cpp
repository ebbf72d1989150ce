/*
 * Holds the selected tab and the popover state. Each setter returns early on an unchanged value,
 * so its signal fires only on a real change.
 */
#include "app/ui/navigation/AppNavigation.h"

namespace hushnow {

AppNavigation::AppNavigation(QObject* parent) : QObject(parent) {}

void AppNavigation::setSelectedTab(MainTab tab) {
    if (tab == selectedTab_) return;
    selectedTab_ = tab;
    emit selectedTabChanged(tab);
}

void AppNavigation::setIsPopoverShown(bool shown) {
    if (shown == isPopoverShown_) return;
    isPopoverShown_ = shown;
    emit isPopoverShownChanged(shown);
}

}  // namespace hushnow
