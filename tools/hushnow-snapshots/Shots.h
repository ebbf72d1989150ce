#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

#include <memory>

// Where pictures go and how they are taken, shared by every scene file.
namespace hushnow::snapshots {

extern QDir outputDir;
// "light" or "dark": the palette the current round is drawn in.
extern QString paletteName;

// Lets animations (meter widths, the hint's fade) finish.
void settle(int ms = 150);
// Saves what `shown` draws as <name>-<palette>.png.
void save(const QString& name, QWidget* shown);
// Saves `content` on a window-coloured card with 16 pixels around it.
void shoot(const QString& name, QWidget* content);
// Saves a window as it would open (the sheets).
void shootWindow(const QString& name, std::unique_ptr<QWidget> window);

}  // namespace hushnow::snapshots
