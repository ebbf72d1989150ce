#pragma once

#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/EditableValue.h"

#include <QWidget>

namespace hushnow {

class TextLabel;

// How a labelled slider shows its value: a field the user can type into, or
// plain text.
enum class ValueReadout { editable, plain };

// One settings row: a label in a fixed-width box, a continuous slider and the
// value in a fixed-width, right-aligned box. setValue shows a value;
// valueEdited reports the user's changes from either the slider or the field.
class LabelledSlider : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        int labelWidth = 80;
        int valueWidth = 62;
        int spacing = 8;
    };

    LabelledSlider(const QString& label, double lower, double upper, EditableValue::Format format,
                   SliderScale scale = SliderScale::linear, ValueReadout readout = ValueReadout::editable,
                   QWidget* parent = nullptr);

    void setRowLayout(Layout layout);
    double value() const { return value_; }
    void setValue(double value);

    ContinuousSlider* slider() const { return slider_; }
    // Null for a plain readout.
    EditableValue* field() const { return field_; }
    TextLabel* label() const { return label_; }
    QString valueText() const;

signals:
    void valueEdited(double value);

private:
    void showValue();

    double value_;
    EditableValue::Format format_;
    TextLabel* label_;
    ContinuousSlider* slider_;
    EditableValue* field_ = nullptr;
    TextLabel* plain_ = nullptr;
};

}  // namespace hushnow
