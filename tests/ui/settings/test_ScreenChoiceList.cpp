// Settings → Overlay: which screens carry the sign, chosen by name, with the
// screens unplugged still listed and a line saying where the sign goes when
// the choice cannot be kept.

#include "app/overlay/ScreenChoice.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/settings/OverlaySection.h"
#include "app/ui/settings/ScreenChoiceList.h"
#include "app/ui/settings/ToggleRow.h"
#include "tests/ui/settings/SettingsViewFixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace hushnow {
namespace {

using ScreenChoiceListTest = SettingsViewTest;

// One row as the test sees it; the note is empty when the row has none.
struct Row {
    QString title;
    QString note;
    bool on;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const ScreenChoiceList& list) {
    std::vector<Row> rows;
    for (ToggleRow* row : list.rows())
        rows.push_back({row->title()->text(), row->note() ? row->note()->text() : QString(), row->isChecked()});
    return rows;
}

// Lets gtest print rows readably when a comparison fails.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.title.toStdString() << " [" << row.note.toStdString() << "] " << (row.on ? "on" : "off");
}

// Needs exactly one screen, the primary one. The list stays hidden while the sign is on every
// screen, and turning that switch off shows it.
TEST_F(ScreenChoiceListTest, ListsTheScreensAndSaysWhereTheSignGoesWhenTheChoiceCannotBeKept) {
    build();
    OverlaySection* overlay = view->overlaySection();
    ScreenChoiceList* list = overlay->screens();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const ScreenIdentity here = ScreenIdentity::of(*QGuiApplication::primaryScreen());

    // On every screen, the list has nothing to say and stays out of the way.
    EXPECT_FALSE(list->isVisibleTo(overlay));
    overlay->allScreens()->toggle()->click();
    EXPECT_FALSE(settings->overlayOnAllScreens());
    EXPECT_TRUE(list->isVisibleTo(overlay));

    // A screen identity that is never connected during the test.
    const ScreenIdentity projector{QStringLiteral("HDMI-1"), QStringLiteral("EPSON EB-W05")};
    struct Step {
        const char* what;
        std::function<void()> act;
        QString stored;
        std::vector<Row> rows;
        QString note;
    };
    // Rows are fetched fresh at each call because the steps replace them.
    const auto rowOf = [list](int index) { return list->rows().at(static_cast<std::size_t>(index)); };
    // The steps run in order, each on what the step before left. The stored value joins identities
    // with a newline in the order they were chosen, and the unplugged projector keeps a row only
    // while it is chosen.
    const Step steps[] = {
        {"nothing chosen",
         [] {},
         QString(),
         {{here.label(), QStringLiteral("Main screen"), false}},
         ScreenChoiceList::noneChosenNote()},
        {"the projector chosen elsewhere while unplugged",
         [&] { settings->setOverlayScreens(projector.stored()); },
         projector.stored(),
         {{here.label(), QStringLiteral("Main screen"), false},
          {projector.label(), ScreenChoiceList::notConnectedText(), true}},
         ScreenChoiceList::noneConnectedNote()},
        {"this screen chosen too",
         [&] { rowOf(0)->toggle()->click(); },
         projector.stored() + QLatin1Char('\n') + here.stored(),
         {{here.label(), QStringLiteral("Main screen"), true},
          {projector.label(), ScreenChoiceList::notConnectedText(), true}},
         QString()},
        {"the projector forgotten",
         [&] { rowOf(1)->toggle()->click(); },
         here.stored(),
         {{here.label(), QStringLiteral("Main screen"), true}},
         QString()},
        {"and this screen unchosen",
         [&] { rowOf(0)->toggle()->click(); },
         QString(),
         {{here.label(), QStringLiteral("Main screen"), false}},
         ScreenChoiceList::noneChosenNote()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Flushes pending deferred deletions so that rows replaced by the step are gone before
        // they are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(settings->overlayScreens(), step.stored);
        EXPECT_EQ(rowsOf(*list), step.rows);
        EXPECT_EQ(list->note()->text(), step.note);
        EXPECT_EQ(list->note()->isVisibleTo(list), !step.note.isEmpty());
    }
}

// The switch writes the setting, and a setting changed elsewhere moves the switch back.
TEST_F(ScreenChoiceListTest, TheHighContrastSwitchWritesItsSetting) {
    build();
    OverlaySection* overlay = view->overlaySection();
    EXPECT_FALSE(overlay->highContrast()->isChecked());
    overlay->highContrast()->toggle()->click();
    EXPECT_TRUE(settings->overlayHighContrast());
    settings->setOverlayHighContrast(false);
    EXPECT_FALSE(overlay->highContrast()->isChecked());
}

}  // namespace
}  // namespace hushnow
