/*
 * Builds the title row that each sheet places first, with a touch-sized Done button that accepts
 * the dialog.
 */
#include "app/ui/sheets/SheetHeader.h"

#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/TouchTarget.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace hushnow {

QHBoxLayout* sheetHeader(QDialog* sheet, const QString& title) {
    auto* header = new QHBoxLayout;
    auto* label = new TextLabel(title, TextStyle::title3);
    label->setStyle(TextStyle::title3, QFont::DemiBold);
    header->addWidget(label);
    header->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    // As the default button, Done also responds to Enter in the dialog.
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    fitForTouch(done);
    header->addWidget(done);
    return header;
}

}  // namespace hushnow
