/*
 * Checks the timetable section of Settings, both by hand and by import. Periods typed in are
 * stored as the settings' timetable text, one per line and ordered by day. The list shows the same
 * periods with an en dash between the times. An iCalendar import replaces the stored periods
 * through the name filter and reports how many were kept. A file that is not iCalendar, or cannot
 * be read, leaves the periods as they were and says why.
 */
#include "app/ui/settings/TimetableSection.h"
#include "tests/ui/settings/SettingsViewFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

namespace hushnow {
namespace {

using TimetableSectionTest = SettingsViewTest;

// Returns the path, so a fixture file can be written and named in one expression.
QString write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Joins day, times and name from the list's first three columns, for one comparison with the
// expected rows.
QStringList rows(QTreeWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        texts << item->text(0) + QLatin1Char(' ') + item->text(1) + QLatin1Char(' ') + item->text(2);
    }
    return texts;
}

TEST_F(TimetableSectionTest, PeriodsAddedAndRemovedByHandAreTheSettingsTimetable) {
    build();
    TimetableSection* section = view->timetableSection();
    section->day()->setCurrentIndex(1);  // Tuesday
    section->start()->setTime(QTime(10, 0));
    section->end()->setTime(QTime(10, 45));
    section->name()->setText(QStringLiteral("Physics"));
    section->addButton()->click();
    section->day()->setCurrentIndex(0);
    section->start()->setTime(QTime(8, 15));
    section->end()->setTime(QTime(9, 0));
    section->name()->setText(QStringLiteral("Maths"));
    // Maths is added after Physics but stored first: Monday sorts before Tuesday.
    section->addButton()->click();
    EXPECT_EQ(settings->timetable(), QStringLiteral("Mon 08:15-09:00 Maths\nTue 10:00-10:45 Physics"));
    // The stored text uses a hyphen between the times, while the list shows an en dash.
    EXPECT_EQ(rows(section->list()), (QStringList{"Mon 08:15–09:00 Maths", "Tue 10:00–10:45 Physics"}));

    // Backwards is refused with a reason.
    section->start()->setTime(QTime(11, 0));
    section->end()->setTime(QTime(10, 0));
    // End before start is refused with a message, and no third row appears.
    section->addButton()->click();
    EXPECT_TRUE(section->message().startsWith("A period ends after it starts"));
    EXPECT_EQ(section->list()->topLevelItemCount(), 2);

    // Selecting the Monday row enables Remove. Removing it leaves only the Tuesday period in the
    // settings.
    section->list()->setCurrentItem(section->list()->topLevelItem(0));
    ASSERT_TRUE(section->removeButton()->isEnabled());
    section->removeButton()->click();
    EXPECT_EQ(settings->timetable(), QStringLiteral("Tue 10:00-10:45 Physics"));
}

TEST_F(TimetableSectionTest, ImportReplacesThePeriodsOrSaysWhyNotAndChangesNothing) {
    // An existing period that every import attempt below must either keep or replace, never partly
    // change.
    settings->setTimetable(QStringLiteral("Fri 13:00-13:45 Art"));
    build();
    TimetableSection* section = view->timetableSection();
    // Two events: a weekly one on Monday and Thursday named Maths 7b, and a single staff meeting.
    const QString good = write(filePath("week.ics"),
                               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//School//EN\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                               "DTSTART:20261214T081500\r\nDTEND:20261214T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n"
                               "SUMMARY:Maths 7b\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:2\r\nDTSTART:20261214T160000\r\n"
                               "DTEND:20261214T170000\r\nSUMMARY:Staff meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const QString bad = write(filePath("week.csv"), "Subject,Start\nMaths,08:15\n");

    // The chooser is swapped for a callback, so no file dialog opens.
    section->setFileChooser([&] { return bad; });
    section->importButton()->click();
    EXPECT_TRUE(section->message().startsWith("This is not an iCalendar (.ics) file."))
        << section->message().toStdString();
    EXPECT_TRUE(section->message().endsWith("The periods are as they were."));
    EXPECT_EQ(settings->timetable(), QStringLiteral("Fri 13:00-13:45 Art"));

    // The filter matches Maths 7b regardless of case. The weekly event gives two periods and the
    // staff meeting is counted as left out.
    section->filter()->setText(QStringLiteral("maths"));
    section->setFileChooser([&] { return good; });
    section->importButton()->click();
    EXPECT_EQ(settings->timetable(), QStringLiteral("Mon 08:15-09:00 Maths 7b\nThu 08:15-09:00 Maths 7b"));
    EXPECT_EQ(settings->timetableFilter(), QStringLiteral("maths"));
    EXPECT_EQ(section->message(), QStringLiteral("Imported 2 periods from 1 event; 1 left out."));
    EXPECT_EQ(section->list()->topLevelItemCount(), 2);

    // A file that went away between choosing and reading.
    section->importFile(filePath("gone.ics"));
    EXPECT_TRUE(section->message().startsWith("The file cannot be read")) << section->message().toStdString();
    EXPECT_EQ(section->list()->topLevelItemCount(), 2);
}

}  // namespace
}  // namespace hushnow
