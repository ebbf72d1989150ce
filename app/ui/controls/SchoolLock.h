#pragma once

#include <QString>

#include <string_view>

class QWidget;

namespace hushnow {

class Settings;

// A control whose setting the school manages (managed.json) is shown locked:
// disabled, and kept disabled whatever its view later enables, with "Set by
// your school" as its accessible description and, naming the file that sets
// it, as its hover help. A control whose setting is not managed is left as
// it is. Each view calls this once per control, with the setting's key.
namespace SchoolLock {

inline const QString text = QStringLiteral("Set by your school");

void apply(QWidget* control, const Settings& settings, std::string_view key);

}  // namespace SchoolLock
}  // namespace hushnow
