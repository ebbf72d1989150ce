// On an interactive board the popover and the main window are worked with a
// pen or a finger: every control there that is touched is big enough to hit.
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Popover.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/EditableValue.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/style/TouchTarget.h"
#include "tests/shell/AppFixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

namespace hushnow::test {
namespace {

// Where a control was found, for the failure message.
std::string described(const QWidget* widget) {
    std::ostringstream out;
    out << widget->metaObject()->className();
    const QString name =
        widget->accessibleName().isEmpty()
            ? (qobject_cast<const QAbstractButton*>(widget) ? qobject_cast<const QAbstractButton*>(widget)->text()
                                                            : QString())
            : widget->accessibleName();
    if (!name.isEmpty()) out << " \"" << name.toStdString() << '"';
    out << " in";
    for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        out << ' ' << up->metaObject()->className();
    return out.str();
}

// The controls a finger works. Scroll bars are the desktop style's, sized
// by it, and left out.
bool touched(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const ContinuousSlider*>(widget) ||
           qobject_cast<const SegmentedPicker*>(widget) || qobject_cast<const EditableValue*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// Controls that a finger need not hit on their own, and why.
bool excused(const QWidget* widget) {
    // The editors inside a combo box or a spin box: the box around them is
    // what is touched, and it is checked.
    for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up) ||
            qobject_cast<const EditableValue*>(up))
            return true;
    // A tab bar's scroll arrows appear only when the window is too narrow
    // for its tabs; the tabs themselves are checked.
    if (qobject_cast<const QTabBar*>(widget->parentWidget())) return true;
    return false;
}

// Every shown control of `root` that a finger works, smaller than a finger
// in height (or, for a small one such as an icon button, in width).
std::vector<std::string> tooSmall(QWidget* root) {
    std::vector<std::string> found;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root->window()) || !touched(widget) || excused(widget)) continue;
        const QSize size = widget->size();
        const bool square = size.width() < 2 * touchTargetSize;
        if (size.height() < touchTargetSize || (square && size.width() < touchTargetSize)) {
            std::ostringstream out;
            out << described(widget) << ": " << size.width() << " x " << size.height();
            found.push_back(out.str());
        }
    }
    return found;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    return all;
}

using TouchTargets = AppFixture;

TEST_F(TouchTargets, ThePopoversControlsAreAFingersSize) {
    AppDelegate& app = launch();
    app.togglePopover();
    ASSERT_TRUE(app.popover()->isShown());
    const auto small = tooSmall(app.popover()->content());
    EXPECT_TRUE(small.empty()) << listed(small);
}

TEST_F(TouchTargets, EachTabOfTheMainWindowHasControlsOfAFingersSize) {
    AppDelegate& app = launch();
    for (MainTab tab : allCases<MainTab>()) {
        SCOPED_TRACE(std::string(rawValue(tab)));
        app.showMain(tab);
        MainWindow* window = app.mainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(50);  // laid out at the window's size
        const auto small = tooSmall(window->view()->tabs()->currentWidget());
        EXPECT_TRUE(small.empty()) << listed(small);
    }
    const QTabBar* bar = app.mainWindow()->view()->tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_GE(bar->tabRect(i).height(), touchTargetSize) << bar->tabText(i).toStdString();
}

}  // namespace
}  // namespace hushnow::test
