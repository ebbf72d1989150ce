/*
 * Builds the envelope settings dialog: a ballistics preview with its verdict line, the detector
 * mode picker and blurb, and one slider row per timing setting. Every control writes straight to
 * Settings, and each relevant change signal routes back to showSettings. That method redraws the
 * preview, rewrites the verdict and blurb, shows the RMS row only in RMS mode and resizes the
 * sheet. Wrapping labels get a fixed height recomputed from their text each time, because the
 * sheet's width is fixed.
 */
#include "app/ui/sheets/EnvelopeSheet.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/SettingSlider.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/sheets/BallisticsPreview.h"
#include "app/ui/sheets/SheetHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace hushnow {

EnvelopeSheet::EnvelopeSheet(Settings& settings, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      preview_(new BallisticsPreview),
      verdict_(new TextLabel({}, TextStyle::callout)),
      modes_(new SegmentedPicker(segmentTitles<DetectorMode>())),
      blurb_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)) {
    setWindowTitle(QStringLiteral("Envelope and ballistics"));
    setFixedWidth(sheetWidth);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(14);

    stack->addLayout(sheetHeader(this, QStringLiteral("Envelope and ballistics")));

    preview_->setFixedHeight(previewHeight);
    stack->addWidget(preview_);
    verdict_->setWordWrap(true);
    verdict_->setObjectName(QStringLiteral("verdict"));
    stack->addWidget(verdict_);
    stack->addWidget(new Divider);

    auto* detector = new QVBoxLayout;
    detector->setSpacing(4);
    modes_->setFixedWidth(220);
    modes_->setAccessibleName(QStringLiteral("Detector"));
    detector->addWidget(modes_);
    blurb_->setWordWrap(true);
    detector->addWidget(blurb_);
    stack->addLayout(detector);

    // The pairs must stay in the order of the Row enum, since row() indexes rows_ by the enum's
    // value: attack is 0 and rmsWindow is 2.
    for (const auto& [setting, title] :
         {std::pair{&SettingsTable::attackMs, "Attack"}, std::pair{&SettingsTable::releaseMs, "Release"},
          std::pair{&SettingsTable::rmsWindowMs, "RMS window"}, std::pair{&SettingsTable::holdOnMs, "Show after"},
          std::pair{&SettingsTable::holdOffMs, "Hide after"}}) {
        auto* row = new SettingSlider(settings_, *setting, QString::fromUtf8(title), ValueFormats::milliseconds);
        row->setRowLayout({.labelWidth = 90, .valueWidth = 70, .spacing = 8});
        stack->addWidget(row);
        rows_.push_back(row);
    }

    auto* explanation = new TextLabel(
        QStringLiteral("Attack and release are time constants: each is the time to cover about 63 percent of the "
                       "distance to a new level, which is what one time constant of an exponential gets you. The RMS "
                       "window is a third one, in series with the other two, which is why RMS reacts more slowly "
                       "than peak on the same settings. The two hold timers are not time constants at all, they are "
                       "plain delays."),
        TextStyle::caption);
    explanation->setWordWrap(true);
    holdWrappedHeight(explanation);
    stack->addWidget(explanation);

    // segmentValue yields nothing for an index outside the modes, and the setting is then left as
    // it is.
    connect(modes_, &SegmentedPicker::activated, this, [this](int index) {
        if (const auto mode = segmentValue<DetectorMode>(index)) settings_.setMode(*mode);
    });
    // Each of these signals triggers a full showSettings pass, which rebuilds the preview from the
    // whole settings and rewrites the verdict.
    for (auto changed : {&Settings::attackMsChanged, &Settings::releaseMsChanged, &Settings::rmsWindowMsChanged,
                         &Settings::holdOnMsChanged, &Settings::holdOffMsChanged, &Settings::thresholdDbChanged})
        connect(&settings_, changed, this, &EnvelopeSheet::showSettings);
    connect(&settings_, &Settings::modeChanged, this, &EnvelopeSheet::showSettings);
    SchoolLock::apply(modes_, settings_, SettingsTable::mode.key);
    // Fills the controls once before the sheet is first shown, since the signals only fire on
    // later changes.
    showSettings();
}

QString EnvelopeSheet::verdictText() const { return verdict_->text(); }

void EnvelopeSheet::showSettings() {
    const DetectorMode mode = settings_.mode();
    modes_->setCurrentIndex(segmentIndex(mode));
    blurb_->setText(ValueFormats::text(blurb(mode)));
    row(Row::rmsWindow)->setVisible(mode == DetectorMode::rms);
    // The preview's inputs must be set before its summary is read into the verdict below.
    preview_->setInputs(BallisticsPreview::inputsFrom(settings_), QStringLiteral("The sign"));
    verdict_->setText(preview_->summary());
    // Heights are fixed again after the texts change, because a height fixed for the old text
    // would clip or pad the new one.
    holdWrappedHeight(verdict_);
    holdWrappedHeight(blurb_);
    // Lets the dialog shrink or grow, for instance when the RMS window row is hidden or shown.
    adjustSize();
}

void EnvelopeSheet::holdWrappedHeight(QLabel* label) {
    // The sheet's width is fixed, so a wrapping text's height is known. Given
    // as a plain fixed height, it leaves the layout no height-for-width sum
    // to make, which came out short here (the verdict then slid up over the
    // bottom of the preview and the sign's bar there).
    QSizePolicy policy = label->sizePolicy();
    policy.setHeightForWidth(false);
    label->setSizePolicy(policy);
    // With a 620 px sheet and 20 px padding on each side, the text is measured at 580 px.
    label->setFixedHeight(label->heightForWidth(sheetWidth - 2 * padding));
}

}  // namespace hushnow
