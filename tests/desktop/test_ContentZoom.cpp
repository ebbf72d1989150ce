// Ctrl +, Ctrl - and Ctrl 0 in the main window: its text grows and shrinks in
// tenths, the factor is kept for the next start, and the desktop's text
// scaling is where it starts from.

#include "app/settings/Settings.h"
#include "app/shell/ContentZoom.h"
#include "app/ui/controls/TextLabel.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace hushnow {
namespace {

double sizeOf(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }

struct Window {
    QWidget widget;
    TextLabel* label;  // a font of its own, in pixels
    QLineEdit* edit;   // the window's font
    Window() : label(new TextLabel(QStringLiteral("Listening"), TextStyle::body)), edit(new QLineEdit) {
        auto* column = new QVBoxLayout(&widget);
        column->addWidget(label);
        column->addWidget(edit);
    }
    void show() {
        widget.show();
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
};

TEST(ContentZoom, CtrlPlusMinusAndZeroZoomTheWindowsTextAndTheZoomIsKept) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("settings.json"));
    auto settings = std::make_unique<Settings>(file);
    const double editBase = sizeOf(QWidget().font());
    {
        Window window;
        ContentZoom zoom(window.widget, *settings);
        window.show();
        EXPECT_EQ(window.label->font().pixelSize(), 13);

        struct Press {
            Qt::Key key;
            double zoom;
        };
        const Press presses[] = {{Qt::Key_Plus, 1.1}, {Qt::Key_Equal, 1.2}, {Qt::Key_Minus, 1.1},
                                 {Qt::Key_0, 1.0},    {Qt::Key_Plus, 1.1},  {Qt::Key_Plus, 1.2}};
        for (const Press& press : presses) {
            SCOPED_TRACE(testing::Message()
                         << QKeySequence(press.key).toString().toStdString() << " to " << press.zoom);
            QTest::keyClick(&window.widget, press.key, Qt::ControlModifier);
            EXPECT_NEAR(settings->appZoom(), press.zoom, 1e-9);
            EXPECT_EQ(window.label->font().pixelSize(), std::lround(13 * press.zoom));
            EXPECT_NEAR(sizeOf(window.edit->font()), editBase * press.zoom, 0.51);
        }

        // Text restyled by its own code, and a widget added later, are zoomed too.
        window.label->setStyle(TextStyle::title);
        EXPECT_EQ(window.label->font().pixelSize(), std::lround(22 * 1.2));
        auto* later = new TextLabel(QStringLiteral("later"), TextStyle::caption);
        window.widget.layout()->addWidget(later);
        later->show();
        EXPECT_EQ(later->font().pixelSize(), std::lround(10 * 1.2));

        // Never below half or above twice.
        for (int i = 0; i < 20; ++i) QTest::keyClick(&window.widget, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_NEAR(settings->appZoom(), 0.5, 1e-9);
        for (int i = 0; i < 20; ++i) QTest::keyClick(&window.widget, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_NEAR(settings->appZoom(), 2.0, 1e-9);
        QTest::keyClick(&window.widget, Qt::Key_0, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i) QTest::keyClick(&window.widget, Qt::Key_Plus, Qt::ControlModifier);
    }

    // The next start: the zoom kept, on top of the desktop's text scaling.
    settings.reset();  // written down as it goes
    settings = std::make_unique<Settings>(file);
    EXPECT_NEAR(settings->appZoom(), 1.3, 1e-9);
    Window window;
    ContentZoom zoom(window.widget, *settings, 1.25);
    window.show();
    EXPECT_EQ(window.label->font().pixelSize(), std::lround(13 * 1.3 * 1.25));
    QTest::keyClick(&window.widget, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(window.label->font().pixelSize(), std::lround(13 * 1.25));
}

TEST(ContentZoom, StartsFromTheDesktopsTextScaling) {
    struct Case {
        const char* what;
        double portalFactor;
        double logicalDpi;
        double scale;
    };
    const Case cases[] = {
        {"nothing scaled", 0, 96, 1},
        {"a font resolution of 120 dpi", 0, 120, 1.25},
        {"GNOME's text scaling through the portal", 1.5, 96, 1.5},
        {"the portal before the resolution", 1.25, 144, 1.25},
        {"nothing known", 0, 0, 1},
        {"nonsense is kept in bounds", 40, 96, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(ContentZoom::desktopTextScale(c.portalFactor, c.logicalDpi), c.scale);
    }
}

}  // namespace
}  // namespace hushnow
