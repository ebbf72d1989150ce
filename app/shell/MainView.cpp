#include "app/shell/MainView.h"

#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/style/Symbols.h"
#include "app/ui/style/Theme.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace hushnow {
namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

MainView::MainView(Settings&, AudioMonitor&, AppNavigation& navigation, AudioOutput&, std::function<void()> testOverlay,
                   QWidget* parent)
    : QWidget(parent), navigation_(navigation), testOverlay_(std::move(testOverlay)), tabs_(new QTabWidget(this)) {
    setMinimumSize(smallestWidth, smallestHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topPadding, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_);

    tabs_->setDocumentMode(true);
    const QColor ink = Theme::color(ThemeColor::primary, this);
    for (const MainTab tab : allCases<MainTab>()) {
        // The pages come with the views that fill them.
        auto* page = new QWidget;
        page->setObjectName(text(rawValue(tab)));
        tabs_->addTab(page, Symbols::icon(text(symbolName(tab)), ink), text(title(tab)));
    }

    tabs_->setCurrentIndex(static_cast<int>(navigation_.selectedTab()));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) navigation_.setSelectedTab(allCases<MainTab>()[static_cast<std::size_t>(index)]);
    });
    connect(&navigation_, &AppNavigation::selectedTabChanged, this,
            [this](MainTab tab) { tabs_->setCurrentIndex(static_cast<int>(tab)); });
}

QWidget* MainView::page(MainTab tab) const { return tabs_->widget(static_cast<int>(tab)); }

}  // namespace hushnow
