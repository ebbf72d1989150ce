#pragma once

class QWidget;

namespace hushnow {

// Return on a focused button presses that button, as Space does: a view that
// gives Return a default action of its own asks this first, so Return on
// Cancel cancels rather than doing the default.
namespace FocusedButton {

// Clicks the button that has the focus within `scope`, if an enabled one
// does; whether it did.
bool click(QWidget* scope);

}  // namespace FocusedButton

}  // namespace hushnow
