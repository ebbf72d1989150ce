#include "app/ui/graphs/KeptLabels.h"
#include "app/ui/style/Theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace hushnow {
namespace {

QImage labelled(const QFont& font, const std::function<void(QPainter&)>& draw) {
    QImage image(64, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 60, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(QColor(140, 140, 150));
    draw(p);
    return image;
}

// Kept labels land on the same pixels as drawText places them, for the
// graphs' and meters' texts at fractional places in each alignment, and one
// set of kept labels serves several fonts without mixing them up.
TEST(KeptLabels, SamePixelsAsDrawText) {
    KeptLabels kept;
    const QFont fonts[] = {Theme::monospacedSystemFont(9), Theme::font(TextStyle::callout),
                           Theme::font(TextStyle::caption, QFont::Medium)};
    const Qt::Alignment alignments[] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                        Qt::AlignRight | Qt::AlignVCenter};
    for (int round = 0; round < 2; ++round)  // the second round draws from what was kept
        for (const QFont& font : fonts)
            for (Qt::Alignment alignment : alignments)
                for (const char* text : {"-120", "-60", "0", "--", "100", "1k", "10k", "Voice"})
                    for (double offset : {0.0, 0.3, 0.5, 0.75}) {
                        const QRectF rect(-2 + offset * 3, 9.6 + offset, 44 + offset, 14);
                        const QString s = QString::fromLatin1(text);
                        const QImage expected = labelled(font, [&](QPainter& p) { p.drawText(rect, alignment, s); });
                        const QImage actual = labelled(font, [&](QPainter& p) { kept.draw(p, rect, s, alignment); });
                        EXPECT_EQ(actual, expected)
                            << text << " at +" << offset << " aligned " << alignment.toInt() << " in "
                            << font.family().toStdString() << " " << font.pixelSize() << " px, round " << round;
                    }
}

}  // namespace
}  // namespace hushnow
