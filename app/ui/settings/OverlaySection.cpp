/*
 * Builds the overlay settings page in four groups: the sign, the readout, quiet lessons and the
 * tray. Each control writes its Settings value as soon as the user changes it. The change signal
 * of every setting shown here runs refresh, which copies all of them back into the controls at
 * once. A change from a preset or another window therefore shows immediately, and the section's
 * own edits come back through the same path. refresh runs last in the constructor, after every
 * control is built and wired, so the page opens showing the stored values.
 */
#include "app/ui/settings/OverlaySection.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/settings/FormGroup.h"
#include "app/ui/settings/ScreenChoiceList.h"
#include "app/ui/settings/ToggleRow.h"
#include "app/ui/style/TouchTarget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace hushnow {

OverlaySection::OverlaySection(Settings& settings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      message_(new QLineEdit),
      showLevel_(new ToggleRow(QStringLiteral("Show the level on the overlay"))),
      allScreens_(new ToggleRow(QStringLiteral("Show on every display"))),
      screens_(new ScreenChoiceList(settings)),
      highContrast_(new ToggleRow(
          QStringLiteral("High contrast"),
          QStringLiteral("Pure white on black, with no dimming or tint: the easiest to read on a washed-out "
                         "projector."))),
      chime_(new ToggleRow(QStringLiteral("Play a chime when it appears"))),
      dismissHint_(new ToggleRow(
          QStringLiteral("Print the shortcut on the overlay"),
          QStringLiteral("Anyone looking at the sign can then see how to clear it, spelled out as well as in "
                         "symbols. Turn it off if you would rather the room did not know."))),
      reactive_(new ToggleRow(
          QStringLiteral("Tint the overlay by how far over the threshold the room is"),
          QStringLiteral("The sign deepens toward red as the would-be gain reduction grows, so attack and release "
                         "are visible on the wall rather than only in the meter."))),
      notify_(new ToggleRow(
          QStringLiteral("Announce it with a desktop notification"),
          QStringLiteral("Once each time the sign goes up, through the desktop's notifications, so a screen reader "
                         "speaks it."))),
      quietOnSign_(new ToggleRow(
          QStringLiteral("Show the quiet minutes on the overlay"),
          QStringLiteral("\"Quiet for 12 minutes today \u2014 keep going\": the lesson's time under the threshold, "
                         "and how far to the goal."))),
      quietGoal_(new QSpinBox),
      dimming_(new ContinuousSlider(lowestOpacity, 1.0)),
      dimmingValue_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)),
      readout_(new SegmentedPicker(segmentTitles<LevelDisplayMode>())),
      readoutBlurb_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)),
      trayLevel_(new ToggleRow(QStringLiteral("Show the level in the tray"))),
      trayThreshold_(new ToggleRow(QStringLiteral("Show the threshold next to it"))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* sign = new FormGroup;
    message_->setAccessibleName(QStringLiteral("Message"));
    message_->setMinimumWidth(240);
    fitForTouch(message_);
    sign->addRow(QStringLiteral("Message"), message_);
    // The screen list sits between the all-screens switch and the rest. addRow returns the row
    // wrapping it, which is kept in screensRow_ so refresh can hide it while the sign is on every
    // display.
    for (ToggleRow* toggle : {showLevel_, allScreens_}) sign->addRow(toggle);
    screensRow_ = sign->addRow(screens_);
    for (ToggleRow* toggle : {highContrast_, chime_, dismissHint_, reactive_, notify_}) sign->addRow(toggle);

    // Dimming is one row built by hand: the label and the live percentage on one line, with the
    // slider under them.
    auto* dimming = new QWidget;
    auto* dimmingColumn = new QVBoxLayout(dimming);
    dimmingColumn->setContentsMargins(0, 0, 0, 0);
    dimmingColumn->setSpacing(4);
    auto* dimmingRow = new QHBoxLayout;
    dimmingRow->addWidget(new TextLabel(QStringLiteral("Dimming"), TextStyle::body));
    dimmingRow->addStretch(1);
    dimmingValue_->setMonospaced(TextStyle::caption);
    dimmingRow->addWidget(dimmingValue_);
    dimmingColumn->addLayout(dimmingRow);
    dimming_->setAccessibleName(QStringLiteral("Dimming"));
    dimmingColumn->addWidget(dimming_);
    sign->addRow(dimming);
    column->addWidget(sign);

    // The blurb under the readout picker describes the chosen mode; refresh fills it.
    auto* readout = new FormGroup(QStringLiteral("Readout"));
    auto* readoutBlock = new QWidget;
    auto* readoutColumn = new QVBoxLayout(readoutBlock);
    readoutColumn->setContentsMargins(0, 0, 0, 0);
    readoutColumn->setSpacing(6);
    readout_->setAccessibleName(QStringLiteral("Readout"));
    readoutColumn->addWidget(readout_);
    readoutBlurb_->setWordWrap(true);
    readoutColumn->addWidget(readoutBlurb_);
    readout->addRow(readoutBlock);
    column->addWidget(readout);

    auto* quiet = new FormGroup(QStringLiteral("Quiet lessons"));
    quiet->addRow(quietOnSign_);
    quietGoal_->setAccessibleName(QStringLiteral("Quiet goal per lesson"));
    // The spin box range is the setting's own bounds from SettingsTable, so the box cannot offer a
    // value outside them.
    quietGoal_->setRange(static_cast<int>(SettingsTable::quietGoalMinutes.bounds->lower),
                         static_cast<int>(SettingsTable::quietGoalMinutes.bounds->upper));
    // Qt shows the special text in place of the range's lowest value, so the minimum reads None
    // instead of a number of minutes.
    quietGoal_->setSpecialValueText(QStringLiteral("None"));
    quietGoal_->setSuffix(QStringLiteral(" quiet minutes"));
    fitForTouch(quietGoal_);
    quiet->addRow(QStringLiteral("Goal per lesson"), quietGoal_);
    column->addWidget(quiet);

    auto* tray = new FormGroup;
    tray->addRow(trayLevel_);
    tray->addRow(trayThreshold_);
    column->addWidget(tray);

    // textEdited fires only for the user's typing, not for setText, so refresh writing the stored
    // message back does not send it to Settings again.
    connect(message_, &QLineEdit::textEdited, this, [this](const QString& text) { settings_.setOverlayMessage(text); });
    // The switches connect straight to the setters, so each state is stored the moment it is
    // flipped.
    connect(showLevel_, &ToggleRow::toggled, &settings_, &Settings::setShowLevelOnOverlay);
    connect(allScreens_, &ToggleRow::toggled, &settings_, &Settings::setOverlayOnAllScreens);
    connect(highContrast_, &ToggleRow::toggled, &settings_, &Settings::setOverlayHighContrast);
    connect(chime_, &ToggleRow::toggled, &settings_, &Settings::setPlayChimeOnTrigger);
    connect(dismissHint_, &ToggleRow::toggled, &settings_, &Settings::setShowDismissHintOnOverlay);
    connect(reactive_, &ToggleRow::toggled, &settings_, &Settings::setOverlayReactsToLevel);
    connect(notify_, &ToggleRow::toggled, &settings_, &Settings::setNotifyWhenSignShows);
    connect(quietOnSign_, &ToggleRow::toggled, &settings_, &Settings::setShowQuietOnOverlay);
    // valueChanged also fires when refresh calls setValue; the comparison keeps that from writing
    // back a value Settings already holds.
    connect(quietGoal_, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (minutes != settings_.quietGoalMinutes()) settings_.setQuietGoalMinutes(minutes);
    });
    // Stored values are clamped to lowestOpacity..1.0, so 0.1 from the slider is stored as 0.2 and
    // reads 20%.
    connect(dimming_, &ContinuousSlider::valueEdited, this,
            [this](double v) { settings_.setOverlayOpacity(std::clamp(v, lowestOpacity, 1.0)); });
    // An index that maps to no LevelDisplayMode gives an empty optional and is ignored.
    connect(readout_, &SegmentedPicker::activated, this, [this](int index) {
        if (const auto mode = segmentValue<LevelDisplayMode>(index)) settings_.setLevelDisplay(*mode);
    });
    connect(trayLevel_, &ToggleRow::toggled, &settings_, &Settings::setShowLevelInMenuBar);
    connect(trayThreshold_, &ToggleRow::toggled, &settings_, &Settings::setShowThresholdInMenuBar);

    // Any change, from here or elsewhere (a preset, the popover), shows at once.
    connect(&settings_, &Settings::overlayMessageChanged, this, &OverlaySection::refresh);
    // Each of these controls is locked under the settings key it writes.
    SchoolLock::apply(message_, settings_, SettingsTable::overlayMessage.key);
    SchoolLock::apply(showLevel_, settings_, SettingsTable::showLevelOnOverlay.key);
    SchoolLock::apply(allScreens_, settings_, SettingsTable::overlayOnAllScreens.key);
    SchoolLock::apply(chime_, settings_, SettingsTable::playChimeOnTrigger.key);
    SchoolLock::apply(dismissHint_, settings_, SettingsTable::showDismissHintOnOverlay.key);
    SchoolLock::apply(reactive_, settings_, SettingsTable::overlayReactsToLevel.key);
    SchoolLock::apply(notify_, settings_, SettingsTable::notifyWhenSignShows.key);
    SchoolLock::apply(quietOnSign_, settings_, SettingsTable::showQuietOnOverlay.key);
    SchoolLock::apply(quietGoal_, settings_, SettingsTable::quietGoalMinutes.key);
    SchoolLock::apply(dimming_, settings_, SettingsTable::overlayOpacity.key);
    SchoolLock::apply(readout_, settings_, SettingsTable::levelDisplay.key);
    SchoolLock::apply(trayLevel_, settings_, SettingsTable::showLevelInMenuBar.key);
    SchoolLock::apply(trayThreshold_, settings_, SettingsTable::showThresholdInMenuBar.key);
    // One handler serves every setting the section shows, because refresh rewrites all the
    // controls, not just the one that changed.
    connect(&settings_, &Settings::showLevelOnOverlayChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::overlayOnAllScreensChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::overlayHighContrastChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::playChimeOnTriggerChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::showDismissHintOnOverlayChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::overlayReactsToLevelChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::notifyWhenSignShowsChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::showQuietOnOverlayChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::quietGoalMinutesChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::overlayOpacityChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::levelDisplayChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::showLevelInMenuBarChanged, this, &OverlaySection::refresh);
    connect(&settings_, &Settings::showThresholdInMenuBarChanged, this, &OverlaySection::refresh);
    refresh();
}

// More examples: 1.0 gives 100%, and 0.2 gives 20%.
QString OverlaySection::opacityText(double opacity) {
    // Truncated: 0.829 is 82%. The small lift keeps 0.82 (stored as 0.8199...)
    // from reading 81%.
    return QString::number(static_cast<int>(std::trunc(opacity * 100 + 1e-9))) + QLatin1Char('%');
}

// Copies every setting into its control whichever signal called it, so the one handler above stays
// correct for all of them.
void OverlaySection::refresh() {
    // Rewriting the text the user is typing would move the cursor.
    if (message_->text() != settings_.overlayMessage()) message_->setText(settings_.overlayMessage());
    showLevel_->setChecked(settings_.showLevelOnOverlay());
    allScreens_->setChecked(settings_.overlayOnAllScreens());
    // The choice of screens matters only while the sign is not on all of them.
    screensRow_->setVisible(!settings_.overlayOnAllScreens());
    highContrast_->setChecked(settings_.overlayHighContrast());
    chime_->setChecked(settings_.playChimeOnTrigger());
    dismissHint_->setChecked(settings_.showDismissHintOnOverlay());
    reactive_->setChecked(settings_.overlayReactsToLevel());
    notify_->setChecked(settings_.notifyWhenSignShows());
    quietOnSign_->setChecked(settings_.showQuietOnOverlay());
    // Set only when different, as the message is above, so an equal stored value leaves the box
    // untouched.
    if (quietGoal_->value() != settings_.quietGoalMinutes()) quietGoal_->setValue(settings_.quietGoalMinutes());
    // The slider shows the stored value, which after the clamp on edit can differ from where it
    // was dragged.
    dimming_->setValue(settings_.overlayOpacity());
    // The percentage also comes from the stored opacity, truncated by opacityText.
    dimmingValue_->setText(opacityText(settings_.overlayOpacity()));
    // segmentIndex maps the stored mode back to its segment in the picker.
    readout_->setCurrentIndex(segmentIndex(settings_.levelDisplay()));
    readoutBlurb_->setText(ValueFormats::text(blurb(settings_.levelDisplay())));
    trayLevel_->setChecked(settings_.showLevelInMenuBar());
    trayThreshold_->setChecked(settings_.showThresholdInMenuBar());
    // Greyed out, not cleared: it keeps its stored value for when the level returns.
    trayThreshold_->setEnabled(settings_.showLevelInMenuBar());
}

}  // namespace hushnow
