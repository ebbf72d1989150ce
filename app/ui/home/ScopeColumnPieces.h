#pragma once

#include "app/ui/controls/EditableValue.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/settings/SettingsTable.h"

#include <QString>
#include <QWidget>

namespace hushnow {

class InfoHint;
class LinkButton;
class Settings;

// The pieces the scope view's three columns are built from.
namespace ScopeColumnPieces {

// A title with an "enlarge" link at the right; the link is returned through `link`.
QWidget* caption(const QString& title, LinkButton*& link);
// A small capitalised heading with an optional wrapping detail under it.
QWidget* sectionLabel(const QString& title, const QString& detail = {});
// Label 80 wide, slider, editable value 62 wide.
LabelledSlider* labelledSlider(const QString& label, double lower, double upper, EditableValue::Format format);
// The same, bound to a number setting and over its declared range.
LabelledSlider* settingSlider(Settings& settings, const ValueSetting<double>& setting, const QString& label,
                              EditableValue::Format format, SliderScale scale = SliderScale::linear);
// The same with the value in whole milliseconds.
LabelledSlider* millisecondSlider(const QString& label, double lower, double upper);
// Label 60 wide, a slider on a logarithmic scale, the value in Hz or kHz.
LabelledSlider* frequencySlider(const QString& label, double lower, double upper);
// A divider with 2 pixels above and below, after a column's graph.
QWidget* paddedDivider();

}  // namespace ScopeColumnPieces

}  // namespace hushnow
