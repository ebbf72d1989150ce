/*
 * Draws the bundled SVG onto a transparent pixmap at each common icon size and gathers them into
 * one QIcon; an unreadable picture yields an empty icon.
 */
#include "app/shell/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace hushnow::AppIcon {

QIcon icon() {
    QSvgRenderer renderer{QString::fromLatin1(resourcePath)};
    if (!renderer.isValid()) return {};
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        renderer.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace hushnow::AppIcon
