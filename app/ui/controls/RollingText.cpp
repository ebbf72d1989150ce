#include "app/ui/controls/RollingText.h"

#include "app/ui/style/GraphPainting.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <optional>

namespace hushnow {

namespace {

// The first number in `text`: a run of digits, with a sign right before it
// and a fraction after it. Read by hand, as it is at every refresh.
std::optional<double> firstNumber(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!text[i].isDigit()) continue;
        const qsizetype start = i > 0 && (text[i - 1] == u'-' || text[i - 1] == u'+') ? i - 1 : i;
        qsizetype end = i;
        while (end < n && text[end].isDigit()) ++end;
        if (end + 1 < n && text[end] == u'.' && text[end + 1].isDigit()) {
            ++end;
            while (end < n && text[end].isDigit()) ++end;
        }
        bool ok = false;
        const double v = QStringView(text).mid(start, end - start).toDouble(&ok);
        return ok ? std::optional(v) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

RollingText::RollingText(QWidget* parent)
    : QWidget(parent),
      // Quick at first, so a readout that changes at every refresh still
      // shows most of each new digit before the next one comes.
      roll_(rollMs, QEasingCurve::OutCubic, [this](double progress) { setProgress(progress); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    whole_.setTextFormat(Qt::PlainText);
    whole_.setPerformanceHint(QStaticText::AggressiveCaching);
}

const RollingText::Glyph& RollingText::glyph(QChar c, double cellX, const QColor& color) {
    const qreal ratio = devicePixelRatioF();
    if (color.rgba() != glyphColor_ || ratio != glyphRatio_) {
        glyphs_.clear();
        glyphColor_ = color.rgba();
        glyphRatio_ = ratio;
    }
    // A cell may start between pixels: the glyph is drawn at that fraction
    // inside its image, as the text itself would be.
    const auto steps = static_cast<quint32>(std::lround((cellX - std::floor(cellX)) * 64));
    const quint32 key = (quint32(c.unicode()) << 6) | steps;
    auto found = glyphs_.find(key);
    if (found == glyphs_.end()) {
        const QFontMetricsF fm(font());
        const double x = steps / 64.0;
        const QRectF ink = fm.boundingRect(c).translated(x, fm.ascent());
        const QRectF cell(x, 0, fm.horizontalAdvance(c), fm.height());
        // A pixel around for the antialiased edges.
        const QRect area = ink.united(cell).toAlignedRect().adjusted(-1, -1, 1, 1);
        QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font());
        p.setPen(color);
        p.drawText(QPointF(x - area.left(), fm.ascent() - area.top()), QString(c));
        p.end();
        found = glyphs_.insert(key, Glyph{std::move(image), area.topLeft()});
    }
    return *found;
}

std::vector<qsizetype> RollingText::counterparts(const QString& from, const QString& to) {
    std::vector<qsizetype> result(static_cast<std::size_t>(to.size()), -1);
    // A sign both numbers start with stays where it is, though the digits
    // after it grew or shrank by one; the rest meet from the right.
    auto signedNumber = [](const QString& t) {
        return t.size() > 1 && (t[0] == u'-' || t[0] == u'+') && t[1].isDigit();
    };
    const bool keepSign = signedNumber(to) && signedNumber(from) && from.front() == to.front();
    const qsizetype offset = from.size() - to.size();
    for (qsizetype i = 0; i < to.size(); ++i) {
        const qsizetype j = i + offset;
        if (keepSign && i == 0)
            result.front() = 0;
        else if (j >= (keepSign ? 1 : 0))
            result[static_cast<std::size_t>(i)] = j;
    }
    return result;
}

std::vector<bool> RollingText::changedCells(const QString& from, const QString& to) {
    const std::vector<qsizetype> match = counterparts(from, to);
    std::vector<bool> changed(match.size(), true);
    for (std::size_t i = 0; i < match.size(); ++i)
        changed[i] = match[i] < 0 || from.at(match[i]) != to.at(static_cast<qsizetype>(i));
    return changed;
}

bool RollingText::rollsUp(const QString& from, const QString& to) {
    const auto a = firstNumber(from), b = firstNumber(to);
    if (!a || !b) return true;
    return *b >= *a;
}

void RollingText::setText(const QString& text) {
    if (text == to_) return;
    const bool sizeChanges = text.size() != to_.size();
    // What an interrupted roll still shows outside its own cells is the
    // still text; what it shows inside them goes now.
    const std::optional<QRect> interrupted = isRolling()     ? std::optional(rollArea_)
                                             : progress_ < 1 ? std::optional(QRect())
                                                             : std::nullopt;
    from_ = to_;
    to_ = text;
    whole_.setText(to_);
    up_ = rollsUp(from_, to_);
    if (sizeChanges) updateGeometry();
    if (isVisible() && !from_.isEmpty()) {
        prepareRoll();
        // A roll starts from the text that was there: only the cells of this
        // roll and of the one it cut short change.
        if (!rollArea_.isEmpty() && (!interrupted || !interrupted->isEmpty())) {
            if (interrupted) update(*interrupted);
            roll_.start(0, 1);
            update(rollArea_);
            return;
        }
        roll_.start(0, 1);
    } else {
        roll_.finish();
        progress_ = 1;
    }
    update();
}

void RollingText::setColorRole(ThemeColor role) {
    if (role == role_) return;
    role_ = role;
    update();
}

void RollingText::prepareRoll() {
    const QFontMetricsF fm(font());
    match_ = counterparts(from_, to_);
    cellX_.assign(static_cast<std::size_t>(to_.size()), 0);
    rollArea_ = {};
    double x = 0;
    for (qsizetype i = 0; i < to_.size(); ++i) {
        // Each character's cell follows the one before (a fixed-width font has no kerning).
        if (i > 0) x += fm.horizontalAdvance(to_.at(i - 1));
        cellX_[static_cast<std::size_t>(i)] = x;
        const qsizetype j = match_[static_cast<std::size_t>(i)];
        if (j >= 0 && from_.at(j) == to_.at(i)) continue;
        // Both characters, with what their glyphs reach beyond the cell.
        QRectF cell(x, 0, fm.horizontalAdvance(to_.at(i)), height());
        cell = cell.united(fm.boundingRect(to_.at(i)).translated(x, fm.ascent()));
        if (j >= 0) cell = cell.united(fm.boundingRect(from_.at(j)).translated(x, fm.ascent()));
        rollArea_ |= cell.toAlignedRect().adjusted(-2, 0, 2, 0);
    }
    rollArea_ = QRect(rollArea_.left(), 0, rollArea_.width(), height()) & rect();
    // A text of another length gives the readout another size: repainted whole.
    if (from_.size() != to_.size()) rollArea_ = {};
}

bool RollingText::isRolling() const { return roll_.isMoving(); }

int RollingText::baseline() const { return QFontMetrics(font()).ascent(); }

void RollingText::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    // Only the changed cells move, and the roll's last frame differs from
    // the one before only there: the still text draws the unchanged
    // characters with the same pixels as the roll's kept glyphs.
    if (!rollArea_.isEmpty())
        update(rollArea_);
    else
        update();
}

QSize RollingText::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(to_) + 1, fm.height()};
}

QSize RollingText::minimumSizeHint() const { return sizeHint(); }

void RollingText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        glyphs_.clear();
        if (isRolling()) prepareRoll();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void RollingText::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Marked opaque by an owner whose background is a plain fill, it paints
    // that fill itself, so a roll's frame repaints the changed cells alone
    // rather than the panel behind them as well.
    if (testAttribute(Qt::WA_OpaquePaintEvent)) p.fillRect(rect(), GraphPainting::underlay(*this));
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QColor color = Theme::color(role_, palette());
    // Laid-out texts are placed by their top.
    if (progress_ >= 1 || from_.isEmpty()) {
        p.setPen(color);
        p.drawStaticText(QPointF(0, 0), whole_);
        return;
    }
    if (cellX_.size() != static_cast<std::size_t>(to_.size())) prepareRoll();

    // Mid-roll: every character in its own cell; a changed one slides out
    // while its successor slides in from the other side, fading across.
    p.setClipRect(rect());
    const double travel = QFontMetricsF(font()).height();
    const double direction = up_ ? 1 : -1;
    const qreal ratio = devicePixelRatioF();
    // A frame mid-roll repaints the changed cells only: the others are not
    // handed to the painter at all.
    const QRect repainted = event->rect();
    const auto put = [&](QChar c, double x, double y, double opacity) {
        // Cells start at sixty-fourths of a pixel, glyphs at whole device pixels.
        const double left = std::round(x * 64) / 64;
        const Glyph& g = glyph(c, left, color);
        const QPointF at(std::floor(left) + g.offset.x(), std::round(y * ratio) / ratio + g.offset.y());
        if (!QRectF(at, g.image.deviceIndependentSize()).intersects(repainted)) return;
        p.setOpacity(opacity);
        p.drawImage(at, g.image);
    };
    for (qsizetype i = 0; i < to_.size(); ++i) {
        const double x = cellX_[static_cast<std::size_t>(i)];
        const qsizetype j = match_[static_cast<std::size_t>(i)];
        if (j >= 0 && from_.at(j) == to_.at(i)) {
            put(to_.at(i), x, 0, 1);
            continue;
        }
        if (j >= 0) put(from_.at(j), x, -direction * travel * progress_, 1 - progress_);
        put(to_.at(i), x, direction * travel * (1 - progress_), progress_);
    }
}

}  // namespace hushnow
