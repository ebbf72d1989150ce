/*
 * Lays out a fixed table of typical sound levels, one line per row, with a closing note on where a
 * noisy classroom sits; nothing changes after construction.
 */
#include "app/ui/settings/ReferenceLevels.h"

#include "app/ui/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

// The count, 6, must match the declaration in the header, and the constructor walks every row in
// order.
const ReferenceLevels::Row ReferenceLevels::rows[6] = {
    {"40 dB", "An empty, quiet room"},
    {"55 dB", "Quiet conversation, a few people working"},
    {"65 dB", "Normal conversation at a metre"},
    {"75 dB", "A class talking over each other"},
    {"85 dB", "The eight hour exposure limit for hearing safety"},
    {"94 dB", "What an acoustic calibrator produces, by definition"},
};

ReferenceLevels::ReferenceLevels(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const Row& r : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        auto* level = new TextLabel(QString::fromUtf8(r.level), TextStyle::caption);
        level->setMonospaced(TextStyle::caption);
        // A fixed 60-pixel level column lines the descriptions up under one another.
        level->setFixedWidth(60);
        line->addWidget(level);
        line->addWidget(new TextLabel(QString::fromUtf8(r.description), TextStyle::caption, ThemeColor::secondary));
        line->addStretch(1);
        column->addLayout(line);
    }
    auto* note = new TextLabel(
        QStringLiteral("A classroom you would want to interrupt usually sits somewhere between 70 and 80 dB SPL."),
        TextStyle::caption2, ThemeColor::tertiary);
    note->setWordWrap(true);
    note->setContentsMargins(0, 2, 0, 0);
    column->addWidget(note);
}

}  // namespace hushnow
