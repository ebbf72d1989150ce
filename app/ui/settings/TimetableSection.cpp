/*
 * Edits the week's timetable, which the settings store as text. Adding, removing and importing
 * each parse or produce a Timetable, build the new list of periods, and write its text back to the
 * settings. The settings' timetableChanged signal then calls refresh, which rebuilds the list from
 * the stored text; no action edits the list directly. Results of adding and importing appear in a
 * message line, red when something went wrong. The list, the adding row and the import row are
 * each passed to SchoolLock with the timetable setting's key.
 */
#include "app/ui/settings/TimetableSection.h"

#include "app/schedule/Timetable.h"
#include "app/schedule/TimetableImport.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/settings/FormGroup.h"
#include "app/ui/style/TouchTarget.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hushnow {

TimetableSection::TimetableSection(Settings& settings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      list_(new QTreeWidget),
      day_(new QComboBox),
      start_(new QTimeEdit(QTime(8, 0))),
      end_(new QTimeEdit(QTime(8, 45))),
      name_(new QLineEdit),
      add_(new QPushButton(QStringLiteral("Add"))),
      remove_(new QPushButton(QStringLiteral("Remove"))),
      filter_(new QLineEdit),
      import_(new QPushButton(QStringLiteral("Import…"))),
      message_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* week = new FormGroup(QStringLiteral("Periods"));
    auto* blurb = new TextLabel(QStringLiteral("HushNow starts listening when a period starts and stops when it "
                                               "ends; each period is a lesson of its own in the history. Outside "
                                               "the periods you can still start it by hand."),
                                TextStyle::caption, ThemeColor::secondary);
    blurb->setWordWrap(true);
    week->addRow(blurb);
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("Day"), QStringLiteral("Time"), QStringLiteral("Lesson")});
    list_->setRootIsDecorated(false);
    list_->setAccessibleName(QStringLiteral("Periods"));
    list_->setMinimumHeight(180);
    list_->header()->setStretchLastSection(true);
    week->addRow(list_);

    auto* adding = new QWidget;
    auto* row = new QHBoxLayout(adding);
    row->setContentsMargins(0, 0, 0, 0);
    // Each day item carries its number, 1 to 7, as data; add reads the number, not the shown name.
    for (int d = 1; d <= 7; ++d) day_->addItem(Timetable::dayName(d), d);
    day_->setAccessibleName(QStringLiteral("Day"));
    for (QTimeEdit* time : {start_, end_}) time->setDisplayFormat(QStringLiteral("HH:mm"));
    start_->setAccessibleName(QStringLiteral("Starts"));
    end_->setAccessibleName(QStringLiteral("Ends"));
    name_->setPlaceholderText(QStringLiteral("Lesson"));
    name_->setAccessibleName(QStringLiteral("Lesson"));
    // Typing stops at Timetable::longestName characters.
    name_->setMaxLength(Timetable::longestName);
    for (QWidget* control : std::initializer_list<QWidget*>{day_, start_, end_, name_, add_, remove_})
        fitForTouch(control);
    row->addWidget(day_);
    row->addWidget(start_);
    row->addWidget(new TextLabel(QStringLiteral("to"), TextStyle::body, ThemeColor::secondary));
    row->addWidget(end_);
    row->addWidget(name_, 1);
    row->addWidget(add_);
    row->addWidget(remove_);
    week->addRow(adding);
    column->addWidget(week);

    auto* calendar = new FormGroup(QStringLiteral("Import"));
    auto* importing = new QWidget;
    auto* importRow = new QHBoxLayout(importing);
    importRow->setContentsMargins(0, 0, 0, 0);
    filter_->setPlaceholderText(QStringLiteral("Only events whose title contains…"));
    filter_->setAccessibleName(QStringLiteral("Title filter"));
    fitForTouch(filter_);
    fitForTouch(import_);
    importRow->addWidget(filter_, 1);
    import_->setToolTip(QStringLiteral("Replace the periods with the lessons of an iCalendar (.ics) file"));
    importRow->addWidget(import_);
    calendar->addRow(importing);
    message_->setWordWrap(true);
    calendar->addRow(message_);
    column->addWidget(calendar);

    // The default chooser; setFileChooser replaces it. A cancelled dialog returns an empty path,
    // and the handler below then imports nothing.
    chooseFile_ = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Import a timetable"), QString(),
                                            QStringLiteral("iCalendar files (*.ics);;All files (*)"));
    };
    connect(add_, &QPushButton::clicked, this, &TimetableSection::add);
    connect(remove_, &QPushButton::clicked, this, &TimetableSection::removePicked);
    connect(import_, &QPushButton::clicked, this, [this] {
        // A chooser that was never set is treated like a cancelled dialog.
        const QString path = chooseFile_ ? chooseFile_() : QString();
        if (!path.isEmpty()) importFile(path);
    });
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!list_->selectedItems().isEmpty() && add_->isEnabled()); });
    connect(&settings_, &Settings::timetableChanged, this, &TimetableSection::refresh);
    // The filter field starts from the filter saved by the last successful import.
    filter_->setText(settings_.timetableFilter());
    SchoolLock::apply(list_, settings_, SettingsTable::timetable.key);
    SchoolLock::apply(adding, settings_, SettingsTable::timetable.key);
    SchoolLock::apply(importing, settings_, SettingsTable::timetable.key);
    // Fills the list for the first time; later fills come through timetableChanged.
    refresh();
}

void TimetableSection::refresh() {
    // The list is rebuilt from scratch, which drops any selection, so Remove is disabled at the
    // end to match.
    const Timetable timetable = Timetable::fromText(settings_.timetable());
    list_->clear();
    for (const Period& p : timetable.periods()) {
        auto* item = new QTreeWidgetItem(list_, {Timetable::dayName(p.weekday),
                                                 p.start.toString(QStringLiteral("HH:mm")) + QStringLiteral("–") +
                                                     p.end.toString(QStringLiteral("HH:mm")),
                                                 p.name});
        // Each item keeps its period's line text, which removePicked compares with the stored
        // periods to find what to drop.
        item->setData(0, Qt::UserRole, Timetable::line(p));
    }
    remove_->setEnabled(false);
}

void TimetableSection::add() {
    // simplified() trims the name and collapses inner runs of whitespace, so "  Maths   A "
    // becomes "Maths A".
    const Period p{day_->currentData().toInt(), start_->time(), end_->time(), name_->text().simplified()};
    if (!p.isValid()) {
        say(QStringLiteral("A period ends after it starts, on the same day."), true);
        return;
    }
    Timetable timetable = Timetable::fromText(settings_.timetable());
    // The count is checked before adding, so a week already holding mostPeriods periods refuses
    // another one.
    if (timetable.periods().size() >= static_cast<size_t>(Timetable::mostPeriods)) {
        say(QStringLiteral("The week holds %1 periods already.").arg(Timetable::mostPeriods), true);
        return;
    }
    std::vector<Period> periods = timetable.periods();
    periods.push_back(p);
    // The name field is cleared and the message emptied only after a successful write; on refusal
    // both are left as they were.
    settings_.setTimetable(Timetable(std::move(periods)).text());
    name_->clear();
    say({}, false);
}

void TimetableSection::removePicked() {
    const QList<QTreeWidgetItem*> picked = list_->selectedItems();
    if (picked.isEmpty()) return;
    std::vector<Period> kept;
    const Timetable timetable = Timetable::fromText(settings_.timetable());
    for (const Period& p : timetable.periods())
        if (Timetable::line(p) != picked.front()->data(0, Qt::UserRole).toString()) kept.push_back(p);
    // The write triggers refresh, which clears the selection and disables Remove again.
    settings_.setTimetable(Timetable(std::move(kept)).text());
}

void TimetableSection::importFile(const QString& path) {
    // The trimmed filter is used for the import, and it is saved only if the import succeeds.
    const QString filter = filter_->text().trimmed();
    const TimetableImport::Result result = TimetableImport::fromFile(path, filter);
    // On failure neither the periods nor the saved filter change.
    if (!result.timetable) {
        say(result.error + QStringLiteral(" The periods are as they were."), true);
        return;
    }
    settings_.setTimetableFilter(filter);
    settings_.setTimetable(result.timetable->text());
    const int periods = static_cast<int>(result.timetable->periods().size());
    // For example, 3 periods from 1 event with 2 left out reads "Imported 3 periods from 1 event;
    // 2 left out."
    QString text = QStringLiteral("Imported %1 %2 from %3 %4")
                       .arg(periods)
                       .arg(periods == 1 ? QStringLiteral("period") : QStringLiteral("periods"))
                       .arg(result.events)
                       .arg(result.events == 1 ? QStringLiteral("event") : QStringLiteral("events"));
    if (result.leftOut > 0) text += QStringLiteral("; %1 left out").arg(result.leftOut);
    say(text + QLatin1Char('.'), false);
}

// Empty text clears the line. A problem shows in red; anything else shows in secondary.
void TimetableSection::say(const QString& text, bool problem) {
    message_->setText(text);
    message_->setColorRole(problem ? ThemeColor::red : ThemeColor::secondary);
}

QString TimetableSection::message() const { return message_->text(); }

}  // namespace hushnow
