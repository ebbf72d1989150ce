/*
 * The General settings section lays out four form groups: login item, keyboard shortcut, lesson
 * history with its retention, and the detector reset with its Undo strip. Controls write to
 * Settings, and refresh re-reads every shown value whenever those settings or the shortcut's reach
 * change. A reset keeps the tuning it replaced in replaced_ while the Undo strip is shown. A
 * single-shot timer of undoPeriod then calls forgetReset, which drops it. Deleting kept lessons
 * goes through the KeptLessons callbacks and is asked first through confirm_, which is a Yes/No
 * dialog unless setConfirm replaces it.
 */
#include "app/ui/settings/GeneralSection.h"

#include "app/platform/LaunchAtLogin.h"
#include "app/platform/NotificationCenter.h"
#include "app/platform/PlatformTexts.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/settings/FormGroup.h"
#include "app/ui/settings/ToggleRow.h"
#include "app/ui/style/TouchTarget.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace hushnow {

namespace {

// The shortcut as keys: monospaced on a faint rounded plate.
class ShortcutBadge : public TextLabel {
public:
    explicit ShortcutBadge(const QString& text) : TextLabel(text, TextStyle::body) {
        setMonospaced(TextStyle::body);
        setContentsMargins(8, 3, 8, 3);
    }

protected:
    // The plate's painter lives in its own block, so it has ended before the base class paints the
    // text over the plate.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(ThemeColor::primary, palette(), 0.08));
            p.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        TextLabel::paintEvent(event);
    }
};

// How long lessons are kept: days, 0 for forever.
const std::vector<std::pair<int, QString>>& retentionChoices() {
    // The int goes into the combo as item data, in this order; 0 means lessons are kept forever.
    static const std::vector<std::pair<int, QString>> choices{{30, QStringLiteral("30 days")},
                                                              {90, QStringLiteral("90 days")},
                                                              {365, QStringLiteral("a year")},
                                                              {0, QStringLiteral("ever")}};
    return choices;
}

// Returns the same label, so a label can be made wrapping inside the constructor's initializer
// list.
TextLabel* wrapping(TextLabel* label) {
    label->setWordWrap(true);
    return label;
}

}  // namespace

GeneralSection::GeneralSection(Settings& settings, LaunchAtLogin& loginItem, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      loginItem_(loginItem),
      login_(new ToggleRow(QStringLiteral("Launch at login"))),
      loginStatus_(wrapping(new TextLabel({}, TextStyle::caption, ThemeColor::secondary))),
      loginErrorLabel_(wrapping(new TextLabel({}, TextStyle::caption, ThemeColor::red))),
      badge_(new ShortcutBadge(PlatformTexts::shortcut())),
      shortcutNote_(wrapping(new TextLabel({}, TextStyle::caption, ThemeColor::secondary))),
      reset_(new BorderedButton(QStringLiteral("Reset detector to defaults"))),
      history_(new ToggleRow(QStringLiteral("Keep a lesson history"),
                             QStringLiteral("Each lesson's levels and signs, on this computer only, for the History "
                                            "tab. No audio."))),
      retention_(new QComboBox),
      undoStrip_(new QWidget),
      undo_(new BorderedButton(QStringLiteral("Undo"))),
      undoTimer_(new QTimer(this)) {
    // No is the default button, so only an explicit Yes counts as agreeing.
    confirm_ = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* login = new FormGroup;
    auto* loginBlock = new QWidget;
    auto* loginColumn = new QVBoxLayout(loginBlock);
    loginColumn->setContentsMargins(0, 0, 0, 0);
    loginColumn->setSpacing(4);
    loginColumn->addWidget(login_);
    loginColumn->addWidget(loginStatus_);
    loginColumn->addWidget(loginErrorLabel_);
    login->addRow(loginBlock);
    column->addWidget(login);

    auto* shortcut = new FormGroup(QStringLiteral("Keyboard shortcut"));
    auto* shortcutBlock = new QWidget;
    auto* shortcutColumn = new QVBoxLayout(shortcutBlock);
    shortcutColumn->setContentsMargins(0, 0, 0, 0);
    shortcutColumn->setSpacing(6);
    auto* shortcutRow = new QHBoxLayout;
    shortcutRow->addWidget(new TextLabel(QStringLiteral("Toggle listening"), TextStyle::body));
    shortcutRow->addStretch(1);
    shortcutRow->addWidget(badge_);
    shortcutColumn->addLayout(shortcutRow);
    shortcutColumn->addWidget(shortcutNote_);
    shortcut->addRow(shortcutBlock);
    column->addWidget(shortcut);

    auto* history = new FormGroup(QStringLiteral("Lesson history"));
    history->addRow(history_);
    auto* retentionRow = new QWidget;
    auto* retentionLine = new QHBoxLayout(retentionRow);
    retentionLine->setContentsMargins(0, 0, 0, 0);
    retentionLine->addWidget(new TextLabel(QStringLiteral("Keep lessons for"), TextStyle::body));
    retentionLine->addStretch(1);
    fitForTouch(retention_);
    retentionLine->addWidget(retention_);
    for (const auto& [days, title] : retentionChoices()) retention_->addItem(title, days);
    history->addRow(retentionRow);
    column->addWidget(history);

    auto* reset = new FormGroup;
    auto* resetBlock = new QWidget;
    auto* resetColumn = new QVBoxLayout(resetBlock);
    resetColumn->setContentsMargins(0, 0, 0, 0);
    resetColumn->setSpacing(6);
    resetColumn->addWidget(reset_, 0, Qt::AlignLeft);
    auto* undoRow = new QHBoxLayout(undoStrip_);
    undoRow->setContentsMargins(0, 0, 0, 0);
    undoRow->setSpacing(10);
    undoRow->addWidget(wrapping(new TextLabel(resetDoneText, TextStyle::caption)), 1);
    undoRow->addWidget(undo_);
    // Shown only from a reset until Undo or the timer ends the offer.
    undoStrip_->hide();
    resetColumn->addWidget(undoStrip_);
    resetColumn->addWidget(wrapping(new TextLabel(audioNote(), TextStyle::caption, ThemeColor::secondary)));
    reset->addRow(resetBlock);
    column->addWidget(reset);

    connect(login_, &ToggleRow::toggled, this, &GeneralSection::switchLogin);
    connect(reset_, &BorderedButton::clicked, this, &GeneralSection::resetDetector);
    connect(undo_, &BorderedButton::clicked, this, &GeneralSection::undoReset);
    // Single-shot, so the offer ends once, undoPeriod (30 s) after the last reset.
    undoTimer_->setSingleShot(true);
    undoTimer_->setInterval(undoPeriod);
    connect(undoTimer_, &QTimer::timeout, this, &GeneralSection::forgetReset);
    connect(history_, &ToggleRow::toggled, this, &GeneralSection::switchHistory);
    // activated fires only on the user's choice, not on refresh's setCurrentIndex, so refreshing
    // never asks to delete lessons.
    connect(retention_, &QComboBox::activated, this,
            [this](int index) { chooseRetention(retention_->itemData(index).toInt()); });
    connect(&settings_, &Settings::historyEnabledChanged, this, &GeneralSection::refresh);
    connect(&settings_, &Settings::historyRetentionDaysChanged, this, &GeneralSection::refresh);
    connect(&settings_, &Settings::launchAtLoginChanged, this, &GeneralSection::refresh);
    SchoolLock::apply(login_, settings_, SettingsTable::launchAtLogin.key);
    connect(&settings_, &Settings::hotKeyRegisteredChanged, this, &GeneralSection::refresh);
    connect(&NotificationCenter::shared(), &NotificationCenter::shortcutReachChanged, this, &GeneralSection::refresh);
    // Fills every control from the current settings before the section is first shown.
    refresh();
}

const QString GeneralSection::resetDoneText =
    QStringLiteral("The detector is back to its defaults. Undo puts your tuning back.");

void GeneralSection::resetDetector() {
    // A reset that finds the defaults already there (a second click) replaces
    // nothing: Undo still puts back the tuning from before the first.
    const DetectorTuning current = DetectorTuning::of(settings_);
    // For tuning T, the first click keeps T. A second click while the offer runs finds the
    // defaults and keeps T. If a value was changed after the reset, that changed tuning is kept
    // instead.
    if (!replaced_ || current != DetectorTuning::defaults()) replaced_ = current;
    settings_.resetDetectorDefaults();
    undoStrip_->show();
    // start restarts a running timer, so each reset gives a full undoPeriod again.
    undoTimer_->start();
}

void GeneralSection::undoReset() {
    // When the offer has already been let go, nothing is applied and the strip is only hidden.
    if (replaced_) replaced_->applyTo(settings_);
    forgetReset();
}

void GeneralSection::forgetReset() {
    undoTimer_->stop();
    replaced_.reset();
    undoStrip_->hide();
}

// pending and focusedWindowOnly both fall through to the platform's own status text, followed by a
// full stop.
QString GeneralSection::shortcutNote(ShortcutReach reach) {
    switch (reach) {
        case ShortcutReach::everywhere:
            return "That is " + PlatformTexts::shortcutSpelledOut() +
                   ", all held together. It works whichever program has the keyboard.";
        case ShortcutReach::pending:
        case ShortcutReach::focusedWindowOnly:
            break;
        case ShortcutReach::none:
            return "Could not register the shortcut. Another program already owns " + PlatformTexts::shortcut() +
                   ", or this desktop has no way to register one.";
    }
    return PlatformTexts::shortcutStatus() + QLatin1Char('.');
}

ShortcutReach GeneralSection::shortcutReach(bool registered) {
    const ShortcutReach reach = PlatformTexts::shortcutReach();
    // If the platform reports everywhere but this run could not register the key, the result is
    // none. Any other reach passes through unchanged.
    return reach == ShortcutReach::everywhere && !registered ? ShortcutReach::none : reach;
}

QString GeneralSection::audioNote() {
    return QStringLiteral(
        "HushNow keeps no audio. It reads levels and throws the samples away, except for the short clips you "
        "record on the Train tab to teach it a sound: those are kept beside the trained profiles and deleted "
        "with them.");
}

void GeneralSection::switchLogin(bool enabled) {
    // The setting follows the switch first. The desktop's login item is then asked to match it.
    settings_.setLaunchAtLogin(enabled);
    if (const std::optional<LoginItemError> error = loginItem_.set(enabled)) {
        loginError_ = error->message;
        // The switch shows what the desktop will really do at the next login.
        settings_.setLaunchAtLogin(loginItem_.status() == LoginItemStatus::enabled);
    } else {
        // Success clears an earlier error, so refresh hides the red label.
        loginError_.reset();
    }
    refresh();
}

void GeneralSection::switchHistory(bool enabled) {
    settings_.setHistoryEnabled(enabled);
    // Off writes nothing more; what is kept can go too, if the teacher wants.
    const int kept = !enabled && kept_.count ? kept_.count() : 0;
    // The setting is already written before asking, so answering No keeps the lessons but history
    // stays off. One kept lesson reads "Delete the lesson already kept", and 3 read "Delete the 3
    // lessons already kept". removeAll's result is not used.
    if (kept > 0 && kept_.removeAll &&
        confirm_(QStringLiteral("Delete the kept lessons?"),
                 QStringLiteral("No more lessons will be kept. Delete the %1 already kept as well? This cannot be "
                                "undone.")
                     .arg(kept == 1 ? QStringLiteral("lesson") : QStringLiteral("%1 lessons").arg(kept))))
        kept_.removeAll();
}

void GeneralSection::chooseRetention(int days) {
    // A shorter time deletes older lessons at once: ask first, saying how many.
    const int going = days > 0 && kept_.olderThan ? kept_.olderThan(days) : 0;
    if (going > 0 &&
        !confirm_(QStringLiteral("Delete older lessons?"),
                  QStringLiteral("%1 older than %2 days will be deleted now. This cannot be undone.")
                      .arg(going == 1 ? QStringLiteral("1 lesson") : QStringLiteral("%1 lessons").arg(going))
                      .arg(days))) {
        // The combo already shows the declined choice, so refresh puts it back to the stored
        // retention, which stays unchanged.
        refresh();
        return;
    }
    settings_.setHistoryRetentionDays(days);
}

void GeneralSection::refresh() {
    history_->setChecked(settings_.historyEnabled());
    const int days = settings_.historyRetentionDays();
    int index = retention_->findData(days);
    // A value set elsewhere, such as 14, becomes a "14 days" entry at the end. Later calls find it
    // through findData, so it is added only once.
    if (index < 0) {
        // A number of days set elsewhere is shown as it is.
        retention_->addItem(QStringLiteral("%1 days").arg(days), days);
        index = retention_->count() - 1;
    }
    retention_->setCurrentIndex(index);
    // The retention choice is disabled while no history is kept, though its value stays shown.
    retention_->setEnabled(settings_.historyEnabled());
    login_->setChecked(settings_.launchAtLogin());
    loginStatus_->setText(PlatformTexts::loginItemStatus(loginItem_.status()));
    // The red label is visible only while the last login switch left an error.
    loginErrorLabel_->setVisible(loginError_.has_value());
    loginErrorLabel_->setText(loginError_.value_or(QString()));
    const ShortcutReach reach = shortcutReach(settings_.hotKeyRegistered());
    badge_->setText(PlatformTexts::shortcut());
    shortcutNote_->setText(shortcutNote(reach));
    // none shows red, focusedWindowOnly orange, and pending and everywhere the secondary colour.
    shortcutNote_->setColorRole(reach == ShortcutReach::none                ? ThemeColor::red
                                : reach == ShortcutReach::focusedWindowOnly ? ThemeColor::orange
                                                                            : ThemeColor::secondary);
}

}  // namespace hushnow
