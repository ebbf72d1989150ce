#pragma once

#include "dsp/SpectrumFrame.h"

#include "app/ui/graphs/KeptLabels.h"

#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <optional>

namespace hushnow {

// Three meters under the spectrum: the low, voice and high ranges' levels.
class BandMetersRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double silentDb = -120;

    explicit BandMetersRow(QWidget* parent = nullptr);

    // Filled part of a meter: -80 dB empty, 0 dB full.
    static double fraction(double levelDb);
    // "%.0f", or "--" at or below -119 dB.
    static QString valueText(double levelDb);

    void setFrame(const std::optional<SpectrumFrame>& frame);
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    double lowDb() const { return lowDb_; }
    double voiceDb() const { return voiceDb_; }
    double highDb() const { return highDb_; }

    void paint(QPainter& painter, QSizeF size) const;
    // Paints only what reaches into `exposed`.
    void paint(QPainter& painter, QSizeF size, const QRegion& exposed) const;

    // Where meter `index` (0 low, 1 voice, 2 high) shows its number and its bar.
    QRectF valueRect(int index, QSizeF size) const;
    QRectF trackRect(int index, QSizeF size) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double spacing() const;
    double columnWidth(double width) const;
    double columnLeft(int index, double width) const;
    QRectF textLine(int index, QSizeF size) const;

    // The fonts are fixed, so their measures are taken once.
    const double lineHeight_;
    const double captionHeight_;
    const double valueWidth_;  // the widest number, "-120"
    double nameWidths_[3];
    // Texts shaped once: a repaint at every tick only places them.
    mutable KeptLabels labels_;
    double lowDb_ = silentDb;
    double voiceDb_ = silentDb;
    double highDb_ = silentDb;
    bool compact_ = false;
};

}  // namespace hushnow
