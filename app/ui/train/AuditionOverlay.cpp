/*
 * A transparent child widget laid over the spectrum graph that turns the pointer's x into a
 * frequency on a logarithmic scale from minHz to maxHz, draws a line and a label there and, when
 * audition is on in settings, asks the output engine for that frequency at the level the current
 * frame shows there. hover records hoverHz_ and repaints; leave clears it and silences only if
 * something was hovering. setFrame must be fed each new frame for the level to follow the room;
 * without one, noFrameLevelDb is used.
 */
#include "app/ui/train/AuditionOverlay.h"

#include "app/audio/AudioOutput.h"
#include "app/settings/Settings.h"
#include "app/ui/style/Theme.h"

#include <QEvent>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

constexpr double labelTop = 14;
constexpr double labelInset = 40;  // the label's centre stays this far from either edge

}  // namespace

AuditionOverlay::AuditionOverlay(Settings& settings, AudioOutput& output, QWidget* graph)
    : QWidget(graph), settings_(settings), output_(&output) {
    // Without tracking, move events would come only while a button is held, and plain hovering
    // would play nothing.
    setMouseTracking(true);
    // The graph shows through; paintEvent draws only the marker line and its label.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Live spectrum"));
    setGeometry(graph->rect());
    // The geometry is set once above; the event filter keeps it matched to later resizes of the
    // graph.
    graph->installEventFilter(this);
}

void AuditionOverlay::setFrame(std::optional<SpectrumFrame> frame) { frame_ = std::move(frame); }

double AuditionOverlay::frequencyAt(double x, double width) {
    // Written as !(width > 0) so that zero, negative and NaN widths all return the lowest
    // frequency instead of dividing by them.
    if (!(width > 0)) return minHz;
    // Example: x 300 on a width of 600 gives 20 × 1000^0.5 ≈ 632 Hz; x outside the width is
    // clamped to 20 Hz or 20 kHz.
    return minHz * std::pow(maxHz / minHz, std::clamp(x, 0.0, width) / width);
}

double AuditionOverlay::markerX(double hz, double width) {
    // The inverse of frequencyAt, unclamped: 632 Hz on a width of 600 gives 600 × 1.5 / 3 = 300.
    return width * std::log10(hz / minHz) / std::log10(maxHz / minHz);
}

QString AuditionOverlay::markerLabel(double hz) {
    // 999 Hz reads "999 Hz" and 1000 Hz reads "1.00 kHz".
    return hz >= 1000 ? QString::asprintf("%.2f kHz", hz / 1000) : QString::asprintf("%.0f Hz", hz);
}

double AuditionOverlay::levelAt(const std::optional<SpectrumFrame>& frame, double hz) {
    if (!frame || frame->magnitudesDb.empty()) return noFrameLevelDb;
    const auto n = static_cast<double>(frame->magnitudesDb.size());
    // Bin width is the Nyquist frequency over the bin count; at 48000 Hz with 1024 bins that is
    // 23.4375 Hz, so 1000 Hz falls in bin 42.67.
    const double bin = hz / (frame->sampleRate / (2 * n));
    // Rounded down, then held between bin 1 and the last, so bin 0 is passed over and frequencies
    // above Nyquist read the last bin.
    const double index = std::clamp(std::floor(bin), 1.0, n - 1);
    return frame->magnitudesDb[static_cast<std::size_t>(index)];
}

void AuditionOverlay::hover(double x) {
    const double hz = frequencyAt(x, width());
    hoverHz_ = hz;
    // The marker moves even with audition off; the QPointer guards against an output engine that
    // has been deleted.
    if (settings_.auditionEnabled() && output_) output_->audition(hz, levelAt(frame_, hz), settings_.auditionShape());
    update();
}

void AuditionOverlay::leave() {
    const bool wasHovering = hoverHz_.has_value();
    hoverHz_.reset();
    // A second leave, such as leaveEvent after a touch release, finds no hover and sends no extra
    // silence.
    if (wasHovering && output_) output_->silence();
    update();
}

bool AuditionOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AuditionOverlay::mouseMoveEvent(QMouseEvent* event) { hover(event->position().x()); }

// A finger or a pen on a board has no hover: touching plays (dragging moves
// the tone, as a moving pointer does), lifting stops.
void AuditionOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) hover(event->position().x());
}

void AuditionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // Only synthesized events or non-mouse devices stop the tone on release; a real mouse is still
    // over the graph and keeps hovering.
    if (event->source() != Qt::MouseEventNotSynthesized ||
        event->pointingDevice()->type() != QInputDevice::DeviceType::Mouse)
        leave();
}

void AuditionOverlay::leaveEvent(QEvent*) { leave(); }

void AuditionOverlay::paintEvent(QPaintEvent*) {
    if (!hoverHz_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const double x = markerX(*hoverHz_, w);
    p.setPen(QPen(QColor(255, 255, 255, 102), 1));
    p.drawLine(QPointF(x, 0), QPointF(x, h));

    const QFont font = Theme::monospacedSystemFont(10, QFont::Medium);
    const QString text = markerLabel(*hoverHz_);
    const QFontMetricsF metrics(font);
    QRectF box(0, 0, metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    // The max keeps the upper bound from falling below the lower on widgets narrower than twice
    // the inset. Example: on a width of 600, a marker at x 590 gets its label centred at 560.
    box.moveCenter(QPointF(std::clamp(x, labelInset, std::max(labelInset, w - labelInset)), labelTop));
    QPainterPath card;
    card.addRoundedRect(box, 4, 4);
    p.fillPath(card, QColor(0, 0, 0, 166));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace hushnow
