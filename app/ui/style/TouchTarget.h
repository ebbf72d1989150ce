#pragma once

#include <QWidget>

namespace hushnow {

// The smallest side of a control touched with a finger or a pen on an
// interactive board, where the layout has room for it; the control is drawn
// at its usual size in the middle.
inline constexpr int touchTargetSize = 40;

// A standard control (a combo box, a text field, a push button) at least a
// finger's height; one narrower than that, a finger's width too.
inline void fitForTouch(QWidget* control) {
    control->setMinimumHeight(touchTargetSize);
    if (control->sizeHint().width() < touchTargetSize) control->setMinimumWidth(touchTargetSize);
}

}  // namespace hushnow
