#pragma once

#include "dsp/SpectrumFrame.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace hushnow {

class AudioOutput;
class Settings;

// Lies over the live spectrum: while the pointer moves over it, the
// frequency under the pointer is marked and, with audition on, the output
// engine's tone glides to it at a level that follows the room there. The tone
// stops when the pointer leaves, or when a finger or a pen is lifted. Nothing here waits: each move only sets the
// engine's targets.
class AuditionOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double minHz = 20;
    static constexpr double maxHz = 20000;
    static constexpr double noFrameLevelDb = -60;

    // Covers `graph` (and follows its size).
    AuditionOverlay(Settings& settings, AudioOutput& output, QWidget* graph);

    // The frame the level of a tone is looked up in.
    void setFrame(std::optional<SpectrumFrame> frame);

    std::optional<double> hoverHz() const { return hoverHz_; }

    // The pointer at x over a width w, and leaving (also called when the
    // view goes off screen).
    void hover(double x);
    void leave();

    // 20 Hz at the left edge, 20 kHz at the right, logarithmic; x limited to 0...w.
    static double frequencyAt(double x, double width);
    static double markerX(double hz, double width);
    // "632 Hz", "20.00 kHz".
    static QString markerLabel(double hz);
    // The spectrum's level at a frequency: the bin under it (at least the
    // first, at most the last); -60 without a frame or bins.
    static double levelAt(const std::optional<SpectrumFrame>& frame, double hz);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Settings& settings_;
    QPointer<AudioOutput> output_;
    std::optional<SpectrumFrame> frame_;
    std::optional<double> hoverHz_;
};

}  // namespace hushnow
