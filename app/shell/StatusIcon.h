#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace hushnow {

// The pictures the tray shows for HushNow. A tray gives each icon a small
// square and scales what it gets, so every icon comes in the sizes trays use.
// Shapes are filled with the ink over a thin halo of the opposite lightness,
// so that they read on light and dark trays alike.
namespace StatusIcon {

// The symbol `symbolName` from the symbol table, or "ear" where the table or
// the font has no such symbol; none when not even "ear" can be drawn.
std::optional<QIcon> symbol(const QString& symbolName, const QColor& ink);

// The letters "HN", for when no symbol can be drawn at all.
QIcon initials(const QColor& ink);

// The number of a readout, as large as the square allows, in `ink`. It is
// redrawn whenever the level changes, so only at `side` when the tray has
// said how big its square is (0: at every size); in device pixels at
// `devicePixelRatio` times that, so it stays sharp on a HiDPI screen.
// With `over`, a bar under it says the level is over the threshold, for those
// who cannot tell the over ink's red from the usual one.
QIcon number(const QString& number, const QColor& ink, int side = 0, double devicePixelRatio = 1, bool over = false);

}  // namespace StatusIcon
}  // namespace hushnow
