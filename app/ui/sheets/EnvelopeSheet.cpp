#include "app/ui/sheets/EnvelopeSheet.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/sheets/BallisticsPreview.h"
#include "app/ui/sheets/SheetHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

namespace {

struct RowSpec {
    const char* title;
    double lower;
    double upper;
    double (*get)(const Settings&);
    void (*set)(Settings&, double);
};

const RowSpec rowSpecs[] = {
    {"Attack", 1, 500, [](const Settings& s) { return s.attackMs(); }, [](Settings& s, double v) { s.setAttackMs(v); }},
    {"Release", 50, 3000, [](const Settings& s) { return s.releaseMs(); },
     [](Settings& s, double v) { s.setReleaseMs(v); }},
    {"RMS window", 50, 1000, [](const Settings& s) { return s.rmsWindowMs(); },
     [](Settings& s, double v) { s.setRmsWindowMs(v); }},
    {"Show after", 0, 5000, [](const Settings& s) { return s.holdOnMs(); },
     [](Settings& s, double v) { s.setHoldOnMs(v); }},
    {"Hide after", 0, 10000, [](const Settings& s) { return s.holdOffMs(); },
     [](Settings& s, double v) { s.setHoldOffMs(v); }},
};

}  // namespace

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

    for (const RowSpec& spec : rowSpecs) {
        auto* row =
            new LabelledSlider(QString::fromUtf8(spec.title), spec.lower, spec.upper, ValueFormats::milliseconds);
        row->setRowLayout({.labelWidth = 90, .valueWidth = 70, .spacing = 8});
        row->slider()->setAccessibleName(QString::fromUtf8(spec.title));
        const auto set = spec.set;
        connect(row, &LabelledSlider::valueEdited, this, [this, set](double v) { set(settings_, v); });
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

    connect(modes_, &SegmentedPicker::activated, this, [this](int index) {
        if (const auto mode = segmentValue<DetectorMode>(index)) settings_.setMode(*mode);
    });
    for (auto changed : {&Settings::attackMsChanged, &Settings::releaseMsChanged, &Settings::rmsWindowMsChanged,
                         &Settings::holdOnMsChanged, &Settings::holdOffMsChanged, &Settings::thresholdDbChanged})
        connect(&settings_, changed, this, &EnvelopeSheet::showSettings);
    connect(&settings_, &Settings::modeChanged, this, &EnvelopeSheet::showSettings);
    SchoolLock::apply(modes_, settings_, SettingsTable::mode.key);
    SchoolLock::apply(rows_[0], settings_, SettingsTable::attackMs.key);
    SchoolLock::apply(rows_[1], settings_, SettingsTable::releaseMs.key);
    SchoolLock::apply(rows_[2], settings_, SettingsTable::rmsWindowMs.key);
    SchoolLock::apply(rows_[3], settings_, SettingsTable::holdOnMs.key);
    SchoolLock::apply(rows_[4], settings_, SettingsTable::holdOffMs.key);
    showSettings();
}

QString EnvelopeSheet::verdictText() const { return verdict_->text(); }

void EnvelopeSheet::showSettings() {
    const DetectorMode mode = settings_.mode();
    modes_->setCurrentIndex(segmentIndex(mode));
    blurb_->setText(ValueFormats::text(blurb(mode)));
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setValue(rowSpecs[i].get(settings_));
    row(Row::rmsWindow)->setVisible(mode == DetectorMode::rms);
    preview_->setInputs(BallisticsPreview::inputsFrom(settings_), QStringLiteral("The sign"));
    verdict_->setText(preview_->summary());
    holdWrappedHeight(verdict_);
    holdWrappedHeight(blurb_);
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
    label->setFixedHeight(label->heightForWidth(sheetWidth - 2 * padding));
}

}  // namespace hushnow
