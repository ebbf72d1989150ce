#include "app/ui/panel/BallisticsBlock.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/ValueFormats.h"

#include <QVBoxLayout>

namespace hushnow {

const std::vector<BallisticsBlock::RowSpec>& BallisticsBlock::rows() {
    static const std::vector<RowSpec> specs{
        {Row::attack, "Attack", 1, 500, "How fast the detector chases a rise. Short attack reacts to a single shout."},
        {Row::release, "Release", 50, 3000, "How fast it falls back. Long release keeps the meter up through a pause."},
        {Row::rmsWindow, "RMS window", 50, 1000, "Averaging window for the energy calculation."},
        {Row::showAfter, "Show after", 0, 5000, "Extra time over threshold before the sign appears."},
        {Row::hideAfter, "Hide after", 0, 10000, "How long the sign stays once the room is quiet again."},
    };
    return specs;
}

BallisticsBlock::BallisticsBlock(Settings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const RowSpec& spec : rows()) {
        auto* slider = new LabelledSlider(QString::fromUtf8(spec.label), spec.lower, spec.upper,
                                          ValueFormats::milliseconds, SliderScale::linear, ValueReadout::plain);
        slider->setRowLayout({.labelWidth = 78, .valueWidth = 58, .spacing = 8});
        slider->setToolTip(QString::fromUtf8(spec.tooltip));
        slider->slider()->setAccessibleName(QString::fromUtf8(spec.label));
        const Row row = spec.row;
        connect(slider, &LabelledSlider::valueEdited, this, [this, row](double v) { setValue(row, v); });
        column->addWidget(slider);
        sliders_.push_back(slider);
    }

    for (auto changed : {&Settings::attackMsChanged, &Settings::releaseMsChanged, &Settings::rmsWindowMsChanged,
                         &Settings::holdOnMsChanged, &Settings::holdOffMsChanged})
        connect(&settings_, changed, this, &BallisticsBlock::showValues);
    connect(&settings_, &Settings::modeChanged, this, &BallisticsBlock::showValues);
    SchoolLock::apply(sliders_[0], settings_, SettingsTable::attackMs.key);
    SchoolLock::apply(sliders_[1], settings_, SettingsTable::releaseMs.key);
    SchoolLock::apply(sliders_[2], settings_, SettingsTable::rmsWindowMs.key);
    SchoolLock::apply(sliders_[3], settings_, SettingsTable::holdOnMs.key);
    SchoolLock::apply(sliders_[4], settings_, SettingsTable::holdOffMs.key);
    showValues();
}

LabelledSlider* BallisticsBlock::slider(Row row) const { return sliders_[static_cast<std::size_t>(row)]; }

bool BallisticsBlock::isRowShown(Row row) const { return !slider(row)->isHidden(); }

double BallisticsBlock::value(Row row) const {
    switch (row) {
        case Row::attack:
            return settings_.attackMs();
        case Row::release:
            return settings_.releaseMs();
        case Row::rmsWindow:
            return settings_.rmsWindowMs();
        case Row::showAfter:
            return settings_.holdOnMs();
        case Row::hideAfter:
            return settings_.holdOffMs();
    }
    return 0;
}

void BallisticsBlock::setValue(Row row, double value) {
    switch (row) {
        case Row::attack:
            settings_.setAttackMs(value);
            return;
        case Row::release:
            settings_.setReleaseMs(value);
            return;
        case Row::rmsWindow:
            settings_.setRmsWindowMs(value);
            return;
        case Row::showAfter:
            settings_.setHoldOnMs(value);
            return;
        case Row::hideAfter:
            settings_.setHoldOffMs(value);
            return;
    }
}

void BallisticsBlock::showValues() {
    for (const RowSpec& spec : rows()) slider(spec.row)->setValue(value(spec.row));
    slider(Row::rmsWindow)->setVisible(settings_.mode() == DetectorMode::rms);
}

}  // namespace hushnow
