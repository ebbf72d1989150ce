/*
 * Presses the focus widget of scope's window only when it is a button inside scope that is enabled
 * and visible; otherwise nothing happens and false is returned.
 */
#include "app/ui/controls/FocusedButton.h"

#include <QAbstractButton>

namespace hushnow::FocusedButton {

bool click(QWidget* scope) {
    if (!scope) return false;
    auto* button = qobject_cast<QAbstractButton*>(scope->window()->focusWidget());
    if (!button || !scope->isAncestorOf(button) || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
}

}  // namespace hushnow::FocusedButton
