#include "app/ui/controls/SchoolLock.h"

#include "app/settings/Settings.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace hushnow::SchoolLock {
namespace {

// Views enable and disable their controls, and change their hover help, as
// the program's state changes (listening, a device present); a locked control
// stays disabled, with the lock's hover help, through that.
class KeepLocked : public QObject {
public:
    static constexpr const char* name = "SchoolLockKeepLocked";
    KeepLocked(QWidget* control, QString help) : QObject(control), help_(std::move(help)) {
        setObjectName(QLatin1String(name));
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::EnabledChange && control->isEnabled()) control->setEnabled(false);
        if (event->type() == QEvent::ToolTipChange && control->toolTip() != help_) control->setToolTip(help_);
        return false;
    }

private:
    QString help_;
};

}  // namespace

void apply(QWidget* control, const Settings& settings, std::string_view key) {
    if (!control || !settings.isLocked(key)) return;
    const QString help = QStringLiteral("%1 (%2)").arg(text, settings.lockingFile(key));
    control->setEnabled(false);
    control->setToolTip(help);
    control->setAccessibleDescription(text);
    if (!control->findChild<QObject*>(QLatin1String(KeepLocked::name), Qt::FindDirectChildrenOnly))
        new KeepLocked(control, help);
}

}  // namespace hushnow::SchoolLock
