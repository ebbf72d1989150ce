/*
 * Lays out one row of label, slider and value readout, and keeps value_ as the one current value
 * shared by all three. Slider edits update the readout through showValue, field edits move the
 * slider directly, and both re-emit valueEdited. setValue is the path for the program's own
 * changes and emits nothing.
 */
#include "app/ui/controls/LabelledSlider.h"

#include "app/ui/controls/TextLabel.h"

#include <QHBoxLayout>

namespace hushnow {

LabelledSlider::LabelledSlider(const QString& label, double lower, double upper, EditableValue::Format format,
                               SliderScale scale, ValueReadout readout, QWidget* parent)
    : QWidget(parent),
      value_(lower),
      format_(std::move(format)),
      label_(new TextLabel(label, TextStyle::caption)),
      slider_(new ContinuousSlider(lower, upper, scale)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(label_);
    row->addWidget(slider_, 1);
    slider_->setAccessibleName(label);
    QWidget* valueWidget = nullptr;
    if (readout == ValueReadout::editable) {
        field_ = new EditableValue(value_, lower, upper, format_);
        connect(field_, &EditableValue::valueEdited, this, [this](double v) {
            value_ = v;
            // The field already holds v, so only the slider is moved here rather than calling
            // showValue.
            slider_->setValue(v);
            emit valueEdited(v);
        });
        valueWidget = field_;
    } else {
        plain_ = new TextLabel({}, TextStyle::caption2, ThemeColor::secondary);
        plain_->setMonospaced(TextStyle::caption2);
        plain_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valueWidget = plain_;
    }
    row->addWidget(valueWidget);
    connect(slider_, &ContinuousSlider::valueEdited, this, [this](double v) {
        value_ = v;
        showValue();
        emit valueEdited(v);
    });
    // The default Layout gives an 80-pixel label, a 62-pixel value box and 8 pixels of spacing.
    setRowLayout(Layout{});
    slider_->setValue(value_);
    showValue();
}

void LabelledSlider::setRowLayout(Layout layout) {
    // The cast holds because the constructor installs a QHBoxLayout as this widget's layout.
    static_cast<QHBoxLayout*>(this->layout())->setSpacing(layout.spacing);
    label_->setFixedWidth(layout.labelWidth);
    if (field_) field_->setFixedWidth(layout.valueWidth);
    if (plain_) plain_->setFixedWidth(layout.valueWidth);
}

void LabelledSlider::setValue(double value) {
    value_ = value;
    slider_->setValue(value);
    showValue();
}

QString LabelledSlider::valueText() const { return field_ ? field_->displayText() : plain_->text(); }

void LabelledSlider::showValue() {
    // Without a format the text falls back to QString::number; for example, 0.5 shows as "0.5".
    slider_->setValueText(format_ ? format_(value_) : QString::number(value_));
    if (field_) field_->setValue(value_);
    if (plain_) plain_->setText(format_ ? format_(value_) : QString::number(value_));
}

}  // namespace hushnow
