/*
 * Lays out a row with a title, an optional caption note under it, and a switch on the right. Only
 * the switch's clicked signal is forwarded as toggled, while isChecked and setChecked read and
 * write the switch directly.
 */
#include "app/ui/settings/ToggleRow.h"

#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

ToggleRow::ToggleRow(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent), title_(new TextLabel(title, TextStyle::body)), switch_(new ToggleSwitch) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setWordWrap(true);
    texts->addWidget(title_);
    // The note label is made only for a non-empty note, so note() stays null otherwise.
    if (!note.isEmpty()) {
        note_ = new TextLabel(note, TextStyle::caption, ThemeColor::secondary);
        note_->setWordWrap(true);
        texts->addWidget(note_);
    }
    row->addLayout(texts, 1);
    row->addWidget(switch_, 0, Qt::AlignTop);
    // The switch takes the title as its accessible name, so it is announced with the row's text.
    switch_->setAccessibleName(title);
    connect(switch_, &ToggleSwitch::clicked, this, &ToggleRow::toggled);
}

bool ToggleRow::isChecked() const { return switch_->isChecked(); }

void ToggleRow::setChecked(bool checked) { switch_->setChecked(checked); }

}  // namespace hushnow
