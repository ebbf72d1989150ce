/*
 * Shows a LessonStore's kept lessons as a list, with the picked lesson's title, figures and chart,
 * a week-by-week table, and controls for retention, deleting and CSV export. The store's signals
 * drive it. lessonsChanged marks the tab stale and reloads only while it is on screen.
 * lessonWritten patches one row and extends the chart. showEvent, together with a filter on the
 * top-level window, catches a stale tab up when it comes back. reload is the main path: it
 * rebuilds the rows from the store into lessons_, refills the weeks, and restores selection,
 * scroll and focus; showSelected then fetches the picked lesson's detail for showDetail.
 * Questions, file choice and error reports go through replaceable callbacks that default to
 * dialogs.
 */
#include "app/audio/LevelReadout.h"
#include "app/ui/history/HistoryView.h"

#include "app/history/LessonCsv.h"
#include "app/history/LessonRecorder.h"
#include "app/history/LessonStore.h"
#include "app/history/WeekSummary.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/ScreenPresence.h"
#include "app/ui/history/LessonChart.h"
#include "app/ui/style/Theme.h"
#include "app/ui/style/TouchTarget.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace hushnow {
namespace {

// Each list row keeps its lesson's id under this role in column 0. The selection, selectLesson and
// the scroll restore in reload all read it back from there.
constexpr int idRole = Qt::UserRole;

// The retention choices: days, or none for forever.
const std::vector<std::optional<int>>& retentionChoices() {
    // Static, so the returned reference stays valid. fillRetention works on a copy and adds the
    // store's value when it is none of these.
    static const std::vector<std::optional<int>> choices{30, 90, 365, std::nullopt};
    return choices;
}

// None reads as forever and 365 has its own wording; any other count of days reads like "Keep
// lessons for 90 days". A store value outside the choices gets the same day wording.
QString retentionTitle(std::optional<int> days) {
    if (!days) return HistoryView::tr("Keep lessons forever");
    if (*days == 365) return HistoryView::tr("Keep lessons for a year");
    return HistoryView::tr("Keep lessons for %1 days").arg(*days);
}

// A flat table with no tree decoration. The first column takes the spare width, and the others fit
// their contents under right-aligned headers. It has no parent until a layout or splitter takes
// it.
QTreeWidget* makeTable(const QStringList& headers) {
    auto* table = new QTreeWidget;
    table->setHeaderLabels(headers);
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->setAlternatingRowColors(true);
    table->header()->setStretchLastSection(false);
    table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < headers.size(); ++c) {
        table->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        table->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    return table;
}

// A level of the lesson in dB SPL only if it was recorded calibrated, with
// the calibration of its time: a later one says nothing about it.
QString lessonLevel(double db, const Lesson& lesson) {
    return LevelReadout::level(db, lesson.splOffsetDb).text(LevelReadout::Form::withUnit);
}

// Column 0 holds text and stays left-aligned; only columns 1 up to columns - 1 are numbers.
void alignNumbers(QTreeWidgetItem* item, int columns) {
    for (int c = 1; c < columns; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

// Negative input counts as zero, and the seconds are rounded to whole ones before splitting. So
// 59.6 rounds to 60 and gives "1:00", and 3912.4 gives 3912, which is 1 h, 5 min, 12 s, or
// "1:05:12". Minutes are zero-padded only when hours are shown.
QString HistoryView::duration(double seconds) {
    const long long total = std::llround(std::max(seconds, 0.0));
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

HistoryView::HistoryView(LessonStore& store, Settings& settings, QWidget* parent)
    : QWidget(parent),
      store_(store),
      settings_(settings),
      list_(makeTable({tr("Lesson"), tr("Length"), tr("Loud"), tr("Signs")})),
      notice_(new QLabel),
      title_(new QLabel),
      figures_(new QLabel),
      chart_(new LessonChart),
      weeks_(makeTable({tr("Week"), tr("Lessons"), tr("Listened"), tr("Loud per hour"), tr("Signs per hour")})),
      retention_(new QComboBox),
      exportLesson_(new QPushButton(tr("Export Lesson…"))),
      deleteLesson_(new QPushButton(tr("Delete Lesson…"))),
      exportList_(new QPushButton(tr("Export List…"))),
      deleteAll_(new QPushButton(tr("Delete All…"))) {
    // Cancel is the default button, so pressing Enter does not delete; only Yes gives true.
    confirm_ = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel) ==
               QMessageBox::Yes;
    };
    report_ = [this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); };
    chooseFile_ = [this](const QString& suggestedName) {
        return QFileDialog::getSaveFileName(this, tr("Export as CSV"), suggestedName, tr("CSV files (*.csv)"));
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* heading = new QLabel(tr("Lesson history"));
    heading->setFont(Theme::font(TextStyle::title3, QFont::DemiBold));
    header->addWidget(heading);
    header->addStretch(1);
    for (QWidget* control :
         std::initializer_list<QWidget*>{retention_, exportList_, deleteAll_, exportLesson_, deleteLesson_})
        fitForTouch(control);
    header->addWidget(retention_);
    header->addWidget(exportList_);
    header->addWidget(deleteAll_);
    layout->addLayout(header);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setWordWrap(true);
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice_->setFont(Theme::font(TextStyle::callout));
    layout->addWidget(notice_);

    list_->setObjectName(QStringLiteral("lessons"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(330);
    weeks_->setObjectName(QStringLiteral("weeks"));
    weeks_->setSelectionMode(QAbstractItemView::NoSelection);
    weeks_->setFocusPolicy(Qt::NoFocus);
    chart_->setObjectName(QStringLiteral("chart"));

    title_->setFont(Theme::font(TextStyle::headline));
    figures_->setFont(Theme::font(TextStyle::callout));
    figures_->setWordWrap(true);
    QPalette secondary = figures_->palette();
    secondary.setColor(QPalette::WindowText, Theme::color(ThemeColor::secondary, this));
    figures_->setPalette(secondary);

    auto* lessonPane = new QWidget;
    auto* lessonLayout = new QVBoxLayout(lessonPane);
    lessonLayout->setContentsMargins(0, 0, 0, 0);
    lessonLayout->setSpacing(6);
    auto* lessonHeader = new QHBoxLayout;
    lessonHeader->addWidget(title_, 1);
    lessonHeader->addWidget(exportLesson_);
    lessonHeader->addWidget(deleteLesson_);
    lessonLayout->addLayout(lessonHeader);
    lessonLayout->addWidget(figures_);
    // Spare height goes to the chart and the weeks table in the ratio 3 to 2.
    lessonLayout->addWidget(chart_, 3);
    auto* weeksHeading = new QLabel(tr("Week by week"));
    weeksHeading->setFont(Theme::font(TextStyle::headline));
    lessonLayout->addSpacing(6);
    lessonLayout->addWidget(weeksHeading);
    lessonLayout->addWidget(weeks_, 2);

    auto* split = new QSplitter(Qt::Horizontal);
    // Neither pane can be dragged shut. With stretch factors 0 and 1, a wider window widens the
    // lesson pane, while the list keeps its own width of at least 330 pixels.
    split->setChildrenCollapsible(false);
    split->addWidget(list_);
    split->addWidget(lessonPane);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // Filled before the connection below. activated fires only when the user picks an item, so
    // filling or resetting the box in code never asks a question or changes the store.
    fillRetention();
    connect(retention_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = retention_->itemData(index);
        chooseRetention(data.isNull() ? std::nullopt : std::optional<int>(data.toInt()));
    });
    // reload blocks this signal while it rebuilds the rows, then calls showSelected once itself.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &HistoryView::showSelected);
    connect(exportLesson_, &QPushButton::clicked, this, &HistoryView::exportSelected);
    connect(deleteLesson_, &QPushButton::clicked, this, &HistoryView::deleteSelected);
    connect(exportList_, &QPushButton::clicked, this, &HistoryView::exportList);
    connect(deleteAll_, &QPushButton::clicked, this, &HistoryView::deleteAll);
    // The recorder writes every few seconds: the tab follows while it is on
    // screen and catches up when it comes back. A write touches one row and,
    // if that lesson is shown, its chart; the scroll, selection and focus stay.
    connect(&store_, &LessonStore::lessonsChanged, this, [this] {
        // Set before the check, so that a hidden tab still knows to catch up; reload clears it.
        stale_ = true;
        if (isOnScreen()) reload();
    });
    connect(&store_, &LessonStore::lessonWritten, this, &HistoryView::updateLesson);
    connect(&store_, &LessonStore::retentionChanged, this, &HistoryView::fillRetention);
    connect(&store_, &LessonStore::problemChanged, this, &HistoryView::showProblem);
    showProblem();
    reload();
}

// Any problem other than none turns the notice red. With none, the notice explains how lessons are
// kept, in the secondary colour.
void HistoryView::showProblem() {
    const LessonStore::Problem& problem = store_.problem();
    const QString path = QDir::toNativeSeparators(problem.path);
    QString text;
    switch (problem.kind) {
        // The minute count is the recorder's resume window divided by 60 and cut to a whole
        // number, so 330 seconds would read as 5 minutes.
        case LessonStore::Problem::none:
            // How lessons come about, so that a gap or a missing moment surprises no one.
            text = tr("Each stretch of listening is kept as a lesson. When listening stops and starts again within "
                      "%1 minutes (a pause, another microphone, a restart), the lesson goes on and the stop shows "
                      "as a gap. Less than a minute of listening with nothing over the threshold is not kept.")
                       .arg(static_cast<int>(LessonRecorder::resumeWithinSeconds / 60));
            break;
        case LessonStore::Problem::newerFile:
            text = tr("Lessons are not being kept: the history at %1 was written by a newer HushNow and is left as "
                      "it is. Listening works as usual.")
                       .arg(path);
            break;
        case LessonStore::Problem::cannotOpen:
            text = tr("Lessons are not being kept: the history at %1 cannot be opened or created. Listening works "
                      "as usual.")
                       .arg(path);
            break;
        case LessonStore::Problem::cannotWrite:
            text = tr("The latest lesson could not be saved to %1. Listening works as usual; HushNow keeps "
                      "trying.")
                       .arg(path);
            break;
        case LessonStore::Problem::keptAside:
            text = tr("The lesson history was damaged and has been set aside as %1. New lessons are kept in a "
                      "fresh history.")
                       .arg(path);
            break;
    }
    notice_->setText(text);
    const bool trouble = problem.kind != LessonStore::Problem::none;
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::WindowText, Theme::color(trouble ? ThemeColor::red : ThemeColor::secondary, this));
    notice_->setPalette(palette);
}

// The filter goes on the top-level window, and moves if the widget now sits in another one, so
// that a restore from minimised reaches eventFilter. The QPointer drops a window that was
// destroyed.
void HistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A minimised window counts as hidden: it learns when it comes back.
    if (watchedWindow_ != window()) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    if (stale_ && isOnScreen()) reload();
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event) {
    // A window state change also arrives on minimising, which isOnScreen rules out. The base class
    // result is returned, so the window still gets every event.
    if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange && stale_ && isOnScreen()) reload();
    return QWidget::eventFilter(watched, event);
}

// isVisible stays true while a window is minimised, hence the second check.
bool HistoryView::isOnScreen() const { return isVisible() && !window()->isMinimized(); }

// When the tab is hidden or already stale, this only marks it, since the full reload on return
// covers this write too.
void HistoryView::updateLesson(std::int64_t id) {
    if (!isOnScreen() || stale_) {
        stale_ = true;
        return;
    }
    const auto kept = std::find_if(lessons_.begin(), lessons_.end(), [id](const Lesson& l) { return l.id == id; });
    const std::optional<Lesson> lesson = store_.lesson(id);
    // A lesson not yet in the list, or one the store no longer has, changes the rows, so
    // everything is read again.
    if (kept == lessons_.end() || !lesson) {
        reload();
        return;
    }
    *kept = *lesson;
    // The row's index is the lesson's position in lessons_, because reload adds one row per lesson
    // in the same order.
    if (QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(kept - lessons_.begin())))
        fillLessonRow(item, *lesson);
    // The weeks are summed from lessons_, which now holds the written lesson's new totals.
    fillWeeks();
    // Another lesson is picked, so its chart and figures did not change.
    if (selectedLessonId() != id) return;
    // The chart takes only what the lesson gained since it was drawn.
    std::optional<LessonDetail> detail = chart_->detail();
    // If the chart holds no detail of this lesson, or extendDetail returns false, showSelected
    // fetches the whole detail again.
    if (detail && detail->lesson.id == id && store_.extendDetail(*detail))
        showDetail(std::move(detail));
    else
        showSelected();
}

void HistoryView::fillLessonRow(QTreeWidgetItem* item, const Lesson& lesson) {
    QString when = QLocale().toString(lesson.startedAt.toLocalTime(), QStringLiteral("ddd d MMM yyyy, HH:mm"));
    // A lesson of the timetable goes by its period's name as well.
    if (!lesson.name.isEmpty()) when += QStringLiteral("  \u00B7  ") + lesson.name;
    const QStringList texts{when, duration(lesson.durationSeconds), duration(lesson.loudSeconds),
                            QString::number(lesson.signCount)};
    // Cells are set only when their text changed, so the frequent writes leave unchanged cells
    // untouched.
    for (int c = 0; c < texts.size(); ++c)
        if (item->text(c) != texts[c]) item->setText(c, texts[c]);
    item->setData(0, idRole, QVariant::fromValue<qlonglong>(lesson.id));
    alignNumbers(item, 4);
}

// The summaries come from the cached lessons_, not from the store.
void HistoryView::fillWeeks() {
    const QLocale locale;
    const std::vector<WeekSummary> summaries = WeekSummary::of(lessons_);
    // The same weeks as shown: their texts change in place.
    const bool rebuild = weeks_->topLevelItemCount() != static_cast<int>(summaries.size());
    if (rebuild) weeks_->clear();
    QList<QTreeWidgetItem*> added;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const WeekSummary& week = summaries[i];
        // Loud minutes per hour and signs per hour both show one decimal, so 4.26 shows as 4.3.
        const QStringList texts{tr("Week of %1").arg(locale.toString(week.monday, QStringLiteral("d MMM yyyy"))),
                                QString::number(week.lessons), duration(week.listenedSeconds),
                                tr("%1 min").arg(QString::number(week.loudMinutesPerHour(), 'f', 1)),
                                QString::number(week.signsPerHour(), 'f', 1)};
        if (rebuild) {
            auto* item = new QTreeWidgetItem(texts);
            alignNumbers(item, 5);
            added.append(item);
            continue;
        }
        QTreeWidgetItem* item = weeks_->topLevelItem(static_cast<int>(i));
        for (int c = 0; c < texts.size(); ++c)
            if (item->text(c) != texts[c]) item->setText(c, texts[c]);
    }
    if (rebuild) weeks_->addTopLevelItems(added);
}

void HistoryView::chooseRetention(std::optional<int> days) {
    // A shorter time deletes older lessons at once: ask first, saying how many.
    const int going = days ? store_.countLessonsBefore(QDateTime::currentDateTimeUtc().addDays(-*days)) : 0;
    // For example, choosing 30 days with 3 older lessons asks "Keep lessons for 30 days: 3 lessons
    // older than that will be deleted now."
    if (going > 0 &&
        !confirm_(tr("Delete older lessons?"),
                  tr("%1: %2 older than that will be deleted now. This cannot be undone.")
                      .arg(retentionTitle(days), going == 1 ? tr("1 lesson") : tr("%1 lessons").arg(going)))) {
        // The box already shows the refused choice, so it is refilled from the store's current
        // value.
        fillRetention();  // back to what is kept
        return;
    }
    // The store's retentionChanged is connected to fillRetention, which lines the box up with the
    // new value.
    store_.setRetentionDays(days);
}

// Rebuilds the box from the store's value with its signals blocked. A value outside the fixed
// choices, say 60 days, is put first as its own item, so the box can still show it.
void HistoryView::fillRetention() {
    const std::optional<int> current = store_.retentionDays();
    QSignalBlocker quiet(retention_);
    retention_->clear();
    std::vector<std::optional<int>> choices = retentionChoices();
    if (std::find(choices.begin(), choices.end(), current) == choices.end()) choices.insert(choices.begin(), current);
    for (const std::optional<int>& days : choices) {
        retention_->addItem(retentionTitle(days), days ? QVariant(*days) : QVariant());
        if (days == current) retention_->setCurrentIndex(retention_->count() - 1);
    }
}

// Everything that should survive the rebuild (selection, top row and focus) is read before the
// list is cleared.
void HistoryView::reload() {
    stale_ = false;
    const std::optional<std::int64_t> selected = selectedLessonId();
    // The lesson at the top of the view stays there, whatever came or went above it.
    std::optional<std::int64_t> topId;
    // The item at viewport point 0, 0 is the topmost visible row.
    if (QTreeWidgetItem* top = list_->itemAt(0, 0)) topId = top->data(0, idRole).toLongLong();
    const bool hadFocus = list_->hasFocus();
    lessons_ = store_.lessons();

    // Blocked so that clearing and reselecting do not run showSelected for each change; it runs
    // once after unblocking.
    QSignalBlocker quiet(list_);
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(lessons_.size()));
    for (const Lesson& lesson : lessons_) {
        auto* item = new QTreeWidgetItem;
        fillLessonRow(item, lesson);
        items.append(item);
    }
    list_->addTopLevelItems(items);
    fillWeeks();

    const bool any = !lessons_.empty();
    exportList_->setEnabled(any);
    deleteAll_->setEnabled(any);
    // The earlier pick is restored if its lesson is still there; otherwise the first row is
    // picked.
    if (selected) selectLesson(*selected);
    if (!selectedLessonId() && any) list_->setCurrentItem(list_->topLevelItem(0));
    // If the top lesson is gone, the scroll stays where clearing and reselecting left it.
    if (topId) {
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            if (list_->topLevelItem(i)->data(0, idRole).toLongLong() == *topId) {
                list_->scrollToItem(list_->topLevelItem(i), QAbstractItemView::PositionAtTop);
                break;
            }
        }
    }
    // Clearing can move focus away from the list, so it is handed back, but only if the list had
    // it.
    if (hadFocus && !list_->hasFocus()) list_->setFocus();
    quiet.unblock();
    showSelected();
}

// A linear search by id; an id not in the list leaves the selection as it is.
void HistoryView::selectLesson(std::int64_t id) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->data(0, idRole).toLongLong() == id) {
            list_->setCurrentItem(item);
            return;
        }
    }
}

std::optional<std::int64_t> HistoryView::selectedLessonId() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    // The list allows at most one selection, so the front item is the pick.
    return selected.front()->data(0, idRole).toLongLong();
}

void HistoryView::showSelected() {
    const std::optional<std::int64_t> id = selectedLessonId();
    // A lesson the store no longer has gives no detail, which shows as nothing picked.
    showDetail(id ? store_.detail(*id) : std::nullopt);
}

// The lesson buttons are enabled only when there is a detail. Without one, the title tells an
// empty history apart from a list with nothing picked, and the chart is cleared.
void HistoryView::showDetail(std::optional<LessonDetail> detail) {
    exportLesson_->setEnabled(detail.has_value());
    deleteLesson_->setEnabled(detail.has_value());
    if (!detail) {
        title_->setText(lessons_.empty() ? tr("No lessons yet") : tr("No lesson picked"));
        figures_->setText(lessons_.empty() ? tr("Each time HushNow listens, the lesson is kept here: how long the "
                                                "room was loud, when the sign came up, and for how long.")
                                           : QString());
        // With no lesson kept there is nothing to pick: the text above says why.
        chart_->setPlaceholder(lessons_.empty() ? QString() : tr("Pick a lesson to see how it went"));
        chart_->setDetail(std::nullopt);
        return;
    }
    const Lesson& lesson = detail->lesson;
    const QLocale locale;
    const QString span =
        tr("%1 to %2")
            .arg(locale.toString(lesson.startedAt.toLocalTime(), QStringLiteral("dddd d MMMM yyyy, HH:mm")),
                 locale.toString(lesson.endedAt().toLocalTime(), QStringLiteral("HH:mm")));
    title_->setText(lesson.name.isEmpty() ? span : lesson.name + QStringLiteral(", ") + span);
    const double listened = lesson.listenedSeconds();
    // The loud share is taken of listened time, and zero listened time gives 0 rather than a
    // division by zero: 600 s loud of 2400 s gives 25 %.
    const double loudShare = listened > 0 ? 100 * lesson.loudSeconds / listened : 0;
    // The quiet sentence always comes first. A sentence on stops follows only when the detail has
    // gaps; it counts them from detail->gaps and times them by the lesson's paused seconds.
    QString stops = QLatin1Char(' ') + tr("Quiet, under the threshold, for %1.").arg(duration(lesson.quietSeconds()));
    if (!detail->gaps.empty())
        stops += QLatin1Char(' ') + (detail->gaps.size() == 1
                                         ? tr("Listening stopped once, for %1.").arg(duration(lesson.pausedSeconds))
                                         : tr("Listening stopped %1 times, for %2 in all.")
                                               .arg(detail->gaps.size())
                                               .arg(duration(lesson.pausedSeconds)));
    // The first arg call fills %1 to %9, so the lowest placeholder left is %10, which takes the
    // detector's title converted from its UTF-8 bytes.
    figures_->setText(tr("Loud for %1 of %2 (%3 %), %4 %5 for %6 in all. Loudest %7, average %8, threshold %9 (%10).")
                          .arg(duration(lesson.loudSeconds), duration(listened), QString::number(loudShare, 'f', 0),
                               QString::number(lesson.signCount), lesson.signCount == 1 ? tr("sign") : tr("signs"),
                               duration(lesson.signSeconds), lessonLevel(lesson.loudestDb, lesson),
                               lessonLevel(lesson.averageDb, lesson), lessonLevel(lesson.thresholdDb, lesson))
                          .arg(QString::fromUtf8(title(lesson.detector).data(),
                                                 static_cast<qsizetype>(title(lesson.detector).size()))) +
                      stops);
    // Moved into the chart, which compares it with what it held so that it repaints only what
    // changed.
    chart_->setDetail(std::move(detail));
}

QString HistoryView::figuresText() const { return figures_->text(); }

void HistoryView::deleteSelected() {
    const std::optional<std::int64_t> id = selectedLessonId();
    if (!id) return;
    // The row's first column, the date and time plus any name, identifies the lesson in both
    // messages.
    const QString when = list_->selectedItems().front()->text(0);
    if (!confirm_(tr("Delete this lesson?"), tr("The lesson of %1 will be deleted. This cannot be undone.").arg(when)))
        return;
    // The list is reloaded even after a failed delete, so it matches what the store holds.
    if (!store_.removeLesson(*id))
        report_(
            tr("Delete failed"),
            tr("The lesson of %1 could not be deleted from %2.").arg(when, QDir::toNativeSeparators(store_.path())));
    reload();
}

void HistoryView::deleteAll() {
    if (lessons_.empty()) return;
    // %n picks the plural form from the count of listed lessons.
    if (!confirm_(tr("Delete all lessons?"), tr("All %n lesson(s) will be deleted. This cannot be undone.", nullptr,
                                                static_cast<int>(lessons_.size()))))
        return;
    if (!store_.removeAll())
        report_(tr("Delete failed"),
                tr("The lessons could not be deleted from %1.").arg(QDir::toNativeSeparators(store_.path())));
    reload();
}

bool HistoryView::exportList() {
    return saveAs(QStringLiteral("hushnow-lessons.csv"), LessonCsv::lessonList(store_.lessons()));
}

bool HistoryView::exportSelected() {
    const std::optional<std::int64_t> id = selectedLessonId();
    if (!id) return false;
    const std::optional<LessonDetail> detail = store_.detail(*id);
    if (!detail) return false;
    const QString name = QStringLiteral("hushnow-lesson-%1.csv")
                             .arg(detail->lesson.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmm")));
    return saveAs(name, LessonCsv::lessonSeconds(*detail));
}

// Cancelling returns false with no report. QSaveFile writes to a temporary file, and commit
// replaces the target only after every step has succeeded. A failed open, a short write or a
// failed commit reports the path along with the file's error.
bool HistoryView::saveAs(const QString& suggestedName, const QByteArray& bytes) {
    QString path = chooseFile_(suggestedName);
    if (path.isEmpty()) return false;
    // A name typed without an extension is still a CSV file.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    report_(tr("Export failed"), tr("%1 could not be written: %2").arg(path, file.errorString()));
    return false;
}

}  // namespace hushnow
