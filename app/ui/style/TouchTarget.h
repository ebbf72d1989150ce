#pragma once

namespace hushnow {

// The smallest side of a control touched with a finger or a pen on an
// interactive board, where the layout has room for it; the control is drawn
// at its usual size in the middle.
inline constexpr int touchTargetSize = 40;

}  // namespace hushnow
