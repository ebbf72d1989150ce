/*
 * Builds the main window's tabbed content, with one page per MainTab made in allCases order from
 * the shared services and touch-sized tabs. Tab indices and MainTab values are converted by plain
 * casts, so the page order must match the enum's values. The current tab and AppNavigation are
 * kept in step both ways: a tab change made by the user is written to navigation, and navigation's
 * selectedTabChanged moves the tab.
 */
#include "app/shell/MainView.h"

#include "app/ui/history/HistoryView.h"
#include "app/history/LessonStore.h"
#include "app/ui/settings/GeneralSection.h"
#include "app/ui/home/ScopeView.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/settings/SettingsView.h"
#include "app/ui/style/Symbols.h"
#include "app/ui/style/Theme.h"
#include "app/ui/style/TouchTarget.h"
#include "app/ui/train/TrainView.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hushnow {
namespace {

// Builds the QString from the view's size, so the text need not be null-terminated.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Tabs a finger's height, for a pen or a finger on an interactive board.
class TouchTabBar : public QTabBar {
protected:
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        // Only raises the style's height up to touchTargetSize; taller tabs keep their own height.
        size.setHeight(std::max(size.height(), touchTargetSize));
        return size;
    }
};

class TouchTabs : public QTabWidget {
public:
    explicit TouchTabs(QWidget* parent) : QTabWidget(parent) { setTabBar(new TouchTabBar); }
};

}  // namespace

MainView::MainView(MainViewServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), tabs_(new TouchTabs(this)) {
    setMinimumSize(smallestWidth, smallestHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topPadding, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_);

    AppNavigation& navigation = services_.navigation;
    tabs_->setDocumentMode(true);
    const QColor ink = Theme::color(ThemeColor::primary, this);
    for (const MainTab tab : allCases<MainTab>()) {
        QWidget* page = makePage(tab);
        page->setObjectName(text(rawValue(tab)));
        tabs_->addTab(page, Symbols::icon(text(symbolName(tab)), ink), text(title(tab)));
    }

    tabs_->setCurrentIndex(static_cast<int>(navigation.selectedTab()));
    // QTabWidget reports -1 when no tab is current, which has no MainTab. Setting the index
    // already shown emits nothing, so the two connections do not feed each other endlessly.
    connect(tabs_, &QTabWidget::currentChanged, this, [&navigation](int index) {
        if (index >= 0) navigation.setSelectedTab(allCases<MainTab>()[static_cast<std::size_t>(index)]);
    });
    connect(&navigation, &AppNavigation::selectedTabChanged, this,
            [this](MainTab tab) { tabs_->setCurrentIndex(static_cast<int>(tab)); });
}

// One line per tab: each view is built from the services it needs.
QWidget* MainView::makePage(MainTab tab) {
    switch (tab) {
        case MainTab::home: {
            auto* home =
                new ScopeView(services_.settings, services_.monitor, services_.navigation, services_.testOverlay);
            home->setPause(services_.pause);
            if (services_.quietSeconds) home->setQuietSource(services_.quietSeconds);
            return home;
        }
        case MainTab::train:
            return new TrainView(services_.settings, services_.monitor, services_.navigation, services_.output);
        case MainTab::settings: {
            auto* view =
                new SettingsView({services_.settings, services_.monitor, services_.navigation, services_.output,
                                  services_.loginItem, services_.devices, services_.calibrationWatchdog});
            // Without a lesson store the General section is given no kept-lessons callbacks.
            if (LessonStore* lessons = services_.lessons)
                view->generalSection()->setKeptLessons(
                    {[lessons] { return static_cast<int>(lessons->lessons().size()); },
                     [lessons](int days) {
                         // Counts the lessons older than `days` days before now, in UTC: with days
                         // = 30 it counts those from before this moment thirty days ago.
                         return lessons->countLessonsBefore(QDateTime::currentDateTimeUtc().addDays(-days));
                     },
                     [lessons] { return lessons->removeAll(); }});
            return view;
        }
        case MainTab::history:
            // Even without lessons the tab gets a blank page, so there is still one page per tab
            // and the indices stay aligned.
            return services_.lessons ? new HistoryView(*services_.lessons, services_.settings) : new QWidget;
    }
    // Reached only for a value outside the enum's cases; the blank page keeps the page count
    // right.
    return new QWidget;
}

// Null when the cast index has no page.
QWidget* MainView::page(MainTab tab) const { return tabs_->widget(static_cast<int>(tab)); }

}  // namespace hushnow
