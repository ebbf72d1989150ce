/*
 * Free functions that build the small widgets the scope view's columns are made of: a title row
 * with an "enlarge" link, a section heading, sliders with a fixed label and value layout, and a
 * padded divider. Each call makes new widgets with no parent, which the caller must place in a
 * layout or otherwise own. Nothing is kept between calls.
 */
#include "app/ui/home/ScopeColumnPieces.h"

#include "app/ui/controls/Divider.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/controls/SettingSlider.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow::ScopeColumnPieces {

// The link is handed back through the reference so the caller can connect its click. Title and
// link are both baseline-aligned, so the two type sizes sit on one line.
QWidget* caption(const QString& title, LinkButton*& link) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new TextLabel(title, TextStyle::title3);
    name->setStyle(TextStyle::title3, QFont::DemiBold);
    layout->addWidget(name, 0, Qt::AlignBaseline);
    layout->addStretch(1);
    link = new LinkButton(QStringLiteral("enlarge"), TextStyle::caption);
    link->setSymbolName(QStringLiteral("arrow.up.left.and.arrow.down.right"));
    // Putting the title first lets a screen reader tell one column's enlarge link from another's.
    link->setAccessibleName(title + QStringLiteral(", enlarge"));
    layout->addWidget(link, 0, Qt::AlignBaseline);
    return row;
}

QWidget* sectionLabel(const QString& title, const QString& detail) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(1);
    // The heading is upper-cased here, and its font is then set to 9-point bold over the caption
    // style.
    auto* heading = new TextLabel(title.toUpper(), TextStyle::caption, ThemeColor::tertiary);
    heading->setFont(Theme::systemFont(9, QFont::Bold));
    column->addWidget(heading);
    // An empty detail adds no second label, so the box holds the heading alone.
    if (!detail.isEmpty()) {
        auto* text = new TextLabel(detail, TextStyle::caption, ThemeColor::tertiary);
        text->setFont(Theme::systemFont(9));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return box;
}

LabelledSlider* labelledSlider(const QString& label, double lower, double upper, EditableValue::Format format) {
    auto* slider = new LabelledSlider(label, lower, upper, std::move(format));
    // The 80/62/8 layout is the same as in settingSlider, so labels and values line up down a
    // column. frequencySlider narrows only the label, to 60.
    slider->setRowLayout({.labelWidth = 80, .valueWidth = 62, .spacing = 8});
    return slider;
}

LabelledSlider* settingSlider(Settings& settings, const ValueSetting<double>& setting, const QString& label,
                              EditableValue::Format format, SliderScale scale) {
    auto* slider = new SettingSlider(settings, setting, label, std::move(format), scale);
    slider->setRowLayout({.labelWidth = 80, .valueWidth = 62, .spacing = 8});
    return slider;
}

LabelledSlider* millisecondSlider(const QString& label, double lower, double upper) {
    // Goes through labelledSlider, so it keeps the 80-wide label.
    return labelledSlider(label, lower, upper, ValueFormats::milliseconds);
}

LabelledSlider* frequencySlider(const QString& label, double lower, double upper) {
    auto* slider = new LabelledSlider(label, lower, upper, ValueFormats::frequency, SliderScale::logarithmic);
    slider->setRowLayout({.labelWidth = 60, .valueWidth = 62, .spacing = 8});
    return slider;
}

QWidget* paddedDivider() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    // The 2 pixels above and below come from the box's margins, not from the divider.
    column->setContentsMargins(0, 2, 0, 2);
    column->addWidget(new Divider);
    return box;
}

}  // namespace hushnow::ScopeColumnPieces
