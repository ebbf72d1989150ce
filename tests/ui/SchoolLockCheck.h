#pragma once

#include "app/settings/SettingsLayer.h"
#include "app/ui/controls/SchoolLock.h"
#include "tests/support/TemporaryXdgHome.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace hushnow::test {

// The administrator's layers with only a managed.json of this text, written to `file`.
inline SettingsLayers managedLayers(const QString& file, const std::string& json) {
    TemporaryXdgHome::writeFile(file, QByteArray::fromStdString(json));
    return {SettingsLayer(), SettingsLayer::load({file})};
}

// The hover help of the control or of the control that holds it (a slider inside its labelled row).
inline QString hoverHelp(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (!widget->toolTip().isEmpty()) return widget->toolTip();
    return {};
}

// The controls under `root` whose accessible name is `name`; at least one.
inline QList<QWidget*> controlsNamed(QWidget* root, const QString& name) {
    QList<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->accessibleName() == name) found << w;
    EXPECT_FALSE(found.isEmpty()) << "no control named " << name.toStdString();
    return found;
}

// Locked: disabled, and its hover help says who set it and in which file.
inline void expectLocked(const QWidget* control, const QString& file) {
    EXPECT_FALSE(control->isEnabled()) << control->accessibleName().toStdString();
    const QString help = hoverHelp(control);
    EXPECT_TRUE(help.contains(SchoolLock::text) && help.contains(file))
        << control->metaObject()->className() << " " << control->accessibleName().toStdString() << ": "
        << help.toStdString();
}

inline void expectUnlocked(const QWidget* control) {
    EXPECT_TRUE(control->isEnabled()) << control->accessibleName().toStdString();
    EXPECT_FALSE(hoverHelp(control).contains(SchoolLock::text)) << control->accessibleName().toStdString();
}

}  // namespace hushnow::test
