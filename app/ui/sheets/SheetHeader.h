#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;

namespace hushnow {

// The row every sheet opens with: its title, and "Done" (the default button),
// which closes the sheet as accepted.
QHBoxLayout* sheetHeader(QDialog* sheet, const QString& title);

}  // namespace hushnow
