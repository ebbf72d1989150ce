#include "tools/hushnow-snapshots/Shots.h"

#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace hushnow::snapshots {

QDir outputDir;
QString paletteName;

// Lets animations (meter widths, the hint's fade) finish.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

// With HUSHNOW_SNAPSHOTS_GEOMETRY set, prints where every widget ended up, for
// finding layout faults that a picture only hints at.
void printGeometry(const QString& name, QWidget* root) {
    if (!qEnvironmentVariableIsSet("HUSHNOW_SNAPSHOTS_GEOMETRY")) return;
    std::printf("%s: window %dx%d, minimum %dx%d\n", qPrintable(name), root->width(), root->height(),
                root->minimumSizeHint().width(), root->minimumSizeHint().height());
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QPoint at = w->mapTo(root, QPoint());
        std::printf("  %s %d,%d %dx%d\n", w->metaObject()->className(), at.x(), at.y(), w->width(), w->height());
    }
}

}  // namespace

void save(const QString& name, QWidget* shown) {
    printGeometry(name, shown);
    const QString file = outputDir.filePath(name + "-" + paletteName + ".png");
    if (!shown->grab().save(file))
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

// Saves `content` on a window-coloured card with 16 pixels around it.
void shoot(const QString& name, QWidget* content) {
    QWidget card;
    card.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(content);
    card.adjustSize();
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.show();
    settle();
    save(name, &card);
}

// Saves a window as it would open (the sheets).
void shootWindow(const QString& name, std::unique_ptr<QWidget> window) {
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    window->adjustSize();
    settle();
    save(name, window.get());
}

}  // namespace hushnow::snapshots
