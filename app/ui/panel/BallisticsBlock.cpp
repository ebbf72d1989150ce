/*
 * Builds a column of five millisecond sliders bound to the detector's timing settings. Each slider
 * is pushed into sliders_ in the order of the Row enum, so slider(row) can index the vector
 * directly by the enum's value. The RMS window row depends on the detector mode: the constructor
 * connects modeChanged to showMode and calls it once, so the first layout already matches the
 * stored mode.
 */
#include "app/ui/panel/BallisticsBlock.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/SettingSlider.h"
#include "app/ui/controls/ValueFormats.h"

#include <QVBoxLayout>

namespace hushnow {

BallisticsBlock::BallisticsBlock(Settings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // In Row order.
    const auto addRow = [&](const ValueSetting<double>& setting, const QString& label, const QString& tooltip) {
        auto* slider = new SettingSlider(settings_, setting, label, ValueFormats::milliseconds, SliderScale::linear,
                                         ValueReadout::plain);
        // The fixed label and value widths line up the five sliders' tracks in one column whatever
        // the label text.
        slider->setRowLayout({.labelWidth = 78, .valueWidth = 58, .spacing = 8});
        slider->setToolTip(tooltip);
        column->addWidget(slider);
        sliders_.push_back(slider);
    };
    addRow(SettingsTable::attackMs, QStringLiteral("Attack"),
           QStringLiteral("How fast the detector chases a rise. Short attack reacts to a single shout."));
    addRow(SettingsTable::releaseMs, QStringLiteral("Release"),
           QStringLiteral("How fast it falls back. Long release keeps the meter up through a pause."));
    addRow(SettingsTable::rmsWindowMs, QStringLiteral("RMS window"),
           QStringLiteral("Averaging window for the energy calculation."));
    addRow(SettingsTable::holdOnMs, QStringLiteral("Show after"),
           QStringLiteral("Extra time over threshold before the sign appears."));
    addRow(SettingsTable::holdOffMs, QStringLiteral("Hide after"),
           QStringLiteral("How long the sign stays once the room is quiet again."));

    connect(&settings_, &Settings::modeChanged, this, &BallisticsBlock::showMode);
    showMode();
}

// The enum starts at 0, so Row::rmsWindow casts to 2 and returns the third slider added.
LabelledSlider* BallisticsBlock::slider(Row row) const { return sliders_[static_cast<std::size_t>(row)]; }

bool BallisticsBlock::isRowShown(Row row) const { return !slider(row)->isHidden(); }

// Hiding this row changes the block's height, which the surrounding panel has to lay out again.
void BallisticsBlock::showMode() { slider(Row::rmsWindow)->setVisible(settings_.mode() == DetectorMode::rms); }

}  // namespace hushnow
