/*
 * Draws a row of equal-width segments after an optional title, with one of them selected, and
 * turns clicks and Left/Right keys into choose. All geometry comes from segmentRect, which
 * painting, the separators and segmentAt's hit testing share, so a resize needs no stored layout.
 * pressed_ and hovered_ hold a segment index or -1 and only change the painting. current_ changes
 * silently through setCurrentIndex, or through choose, which emits activated only when the index
 * differs.
 */
#include "app/ui/controls/SegmentedPicker.h"

#include "app/ui/style/Theme.h"
#include "app/ui/style/TouchTarget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace hushnow {

namespace {

// The drawn track's height; the widget may be taller, because sizeHint takes the larger of this
// and touchTargetSize, and segmentRect centres the track vertically.
constexpr int controlHeight = 22;
constexpr double titleGap = 8;
constexpr double segmentPadding = 10;
constexpr double inset = 2;

// The selected segment uses Medium weight, so sizeHint measures with this bolder font to leave
// room whichever segment is selected.
QFont segmentFont(bool selected) { return Theme::font(TextStyle::callout, selected ? QFont::Medium : QFont::Normal); }

}  // namespace

SegmentedPicker::SegmentedPicker(QStringList segments, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedPicker::setCurrentIndex(int index) {
    // Ignores an out-of-range or unchanged index and emits nothing, so a caller can sync the
    // picker without setting off activated.
    if (index == current_ || index < 0 || index >= segments_.size()) return;
    current_ = index;
    update();
}

void SegmentedPicker::setTitle(const QString& title) {
    title_ = title;
    updateGeometry();
    update();
}

double SegmentedPicker::titleWidth() const {
    if (title_.isEmpty()) return 0;
    return QFontMetricsF(Theme::font(TextStyle::body)).horizontalAdvance(title_) + titleGap;
}

QRectF SegmentedPicker::segmentRect(int index) const {
    const double left = titleWidth();
    // At least 1, so an empty picker divides by one. Example: width 300, title 60, 3 segments
    // gives w = 80, so segment 1 spans 140 to 220.
    const double n = std::max<qsizetype>(segments_.size(), 1);
    const double w = (width() - left) / n;
    const double top = (height() - controlHeight) / 2.0;
    return {left + index * w, top, w, static_cast<double>(controlHeight)};
}

// Each segment is half-open, so x on a boundary belongs to the right-hand segment; x over the
// title returns -1.
int SegmentedPicker::segmentAt(double x) const {
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF r = segmentRect(i);
        if (x >= r.left() && x < r.right()) return i;
    }
    return -1;
}

QSize SegmentedPicker::sizeHint() const {
    const QFontMetricsF fm(segmentFont(true));
    double widest = 0;
    for (const QString& s : segments_) widest = std::max(widest, fm.horizontalAdvance(s));
    // Every segment gets the widest label plus padding on both sides. Example: widest 50, 4
    // segments, no title gives 4 × 70 = 280.
    const double w = titleWidth() + segments_.size() * (widest + 2 * segmentPadding);
    // A finger's height to tap; the segments are drawn in the middle.
    return {static_cast<int>(std::ceil(w)), std::max(controlHeight, touchTargetSize)};
}

QSize SegmentedPicker::minimumSizeHint() const { return sizeHint(); }

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const bool dark = Theme::isDark(pal);

    if (!title_.isEmpty()) {
        p.setFont(Theme::font(TextStyle::body));
        p.setPen(Theme::color(ThemeColor::primary, pal));
        p.drawText(QRectF(0, 0, titleWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    }
    if (segments_.isEmpty()) return;

    const QRectF track = segmentRect(0).united(segmentRect(static_cast<int>(segments_.size()) - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::primary, pal, dark ? 0.12 : 0.07));
    p.drawRoundedRect(track, 6, 6);

    // Separators between neighbours that are both unselected.
    p.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.15), 1));
    for (int i = 1; i < segments_.size(); ++i) {
        // No separator touches the selected segment, whose knob stands out alone. Example: current
        // 2 skips the lines at the left edges of segments 2 and 3.
        if (i == current_ || i - 1 == current_) continue;
        const double x = segmentRect(i).left();
        p.drawLine(QPointF(x, track.top() + 5), QPointF(x, track.bottom() - 5));
    }

    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool selected = i == current_;
        if (selected) {
            const QRectF knob = r.adjusted(inset, inset, -inset, -inset);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, dark ? 70 : 30));
            // The dark shadow goes first, 0.6 lower, then the knob is drawn over it.
            p.drawRoundedRect(knob.translated(0, 0.6), 4.5, 4.5);
            p.setBrush(dark ? QColor(100, 100, 104) : QColor(255, 255, 255));
            p.drawRoundedRect(knob, 4.5, 4.5);
        } else if (i == pressed_ || i == hovered_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(ThemeColor::primary, pal, i == pressed_ ? 0.12 : 0.05));
            p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), 4.5, 4.5);
        }
        p.setFont(segmentFont(selected));
        QColor text = Theme::color(ThemeColor::primary, pal);
        if (!isEnabled()) text = Theme::color(ThemeColor::tertiary, pal);
        p.setPen(text);
        // Labels are inset 4 on each side and elided to the width less 8, so a long label ends in
        // an ellipsis.
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetrics(p.font()).elidedText(segments_[i], Qt::ElideRight, static_cast<int>(r.width() - 8)));
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::color(ThemeColor::accent, pal, 0.5), 2));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 7, 7);
    }
}

void SegmentedPicker::choose(int index) {
    if (index < 0 || index >= segments_.size()) return;
    const bool changed = index != current_;
    current_ = index;
    update();
    if (changed) emit activated(index);
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = segmentAt(event->position().x());
    update();
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int at = segmentAt(event->position().x());
    const int pressed = pressed_;
    pressed_ = -1;
    // Only a release over the segment that was pressed, inside the widget, chooses it; dragging
    // off cancels. A press and release both off the segments give -1, which choose rejects.
    if (at == pressed && rect().contains(event->position().toPoint())) choose(at);
    update();
}

void SegmentedPicker::mouseMoveEvent(QMouseEvent* event) {
    // Outside the widget, hover is cleared even while a held button keeps move events coming.
    const int at = rect().contains(event->position().toPoint()) ? segmentAt(event->position().x()) : -1;
    if (at != hovered_) {
        hovered_ = at;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SegmentedPicker::leaveEvent(QEvent* event) {
    hovered_ = -1;
    update();
    QWidget::leaveEvent(event);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    // Left on the first segment or Right on the last gives an out-of-range index that choose
    // ignores, so the keys do not wrap, though the event is still accepted.
    if (event->key() == Qt::Key_Left)
        choose(current_ - 1);
    else if (event->key() == Qt::Key_Right)
        choose(current_ + 1);
    else
        return QWidget::keyPressEvent(event);
    event->accept();
}

}  // namespace hushnow
