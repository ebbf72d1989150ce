#pragma once

#include <QIcon>

namespace hushnow {

// HushNow's own icon (a raised hand on a blue tile), for its windows; the
// same picture the desktop entry names.
namespace AppIcon {

// Where the picture is kept inside the program.
inline constexpr const char* resourcePath = ":/hushnow/hushnow.svg";

// The icon drawn at the sizes desktops ask for; empty if the picture is missing.
QIcon icon();

}  // namespace AppIcon
}  // namespace hushnow
