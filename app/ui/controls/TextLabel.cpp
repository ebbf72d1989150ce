#include "app/ui/controls/TextLabel.h"

#include "app/ui/style/GraphPainting.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace hushnow {

TextLabel::TextLabel(const QString& text, TextStyle style, ThemeColor role, QWidget* parent)
    : QLabel(text, parent), role_(role) {
    setFont(Theme::font(style));
    setTextFormat(Qt::PlainText);
    applyColor();
}

void TextLabel::setStyle(TextStyle style, QFont::Weight weight) { setFont(Theme::font(style, weight)); }

void TextLabel::setStyle(TextStyle style) { setFont(Theme::font(style)); }

void TextLabel::setMonospaced(TextStyle style, QFont::Weight weight) { setFont(Theme::monospacedFont(style, weight)); }

void TextLabel::setColorRole(ThemeColor role) {
    if (role == role_) return;
    role_ = role;
    applyColor();
}

void TextLabel::reserveSizeFor(const QStringList& samples) {
    reserved_ = samples;
    applyReservedSize();
}

void TextLabel::setReservedText(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    // Measuring a text shapes it, as painting it does again; most new texts
    // are shown to fit from their characters' advances alone.
    if (!reserved_.isEmpty() && advanceSum(text) > reservedWidth_ && textWidth(text) > reservedWidth_) {
        reserved_.front() = text;
        applyReservedSize();
    }
}

int TextLabel::textWidth(const QString& text) const { return textSize(text).width(); }

qreal TextLabel::advanceSum(const QString& text) const {
    // Characters outside the basic plane, or that combine with their
    // neighbours, are left to the full measurement.
    const QFontMetricsF fm(font());
    qreal sum = 0;
    for (const QChar c : text) {
        if (c.isSurrogate() || c.isMark() || c.unicode() >= 0x0590) return std::numeric_limits<qreal>::infinity();
        sum += fm.horizontalAdvance(c);
    }
    return sum;
}

QSize TextLabel::textSize(const QString& text) const {
    return QFontMetrics(font()).boundingRect(0, 0, 4000, 4000, Qt::TextSingleLine | alignment(), text).size();
}

void TextLabel::applyReservedSize() {
    if (reserved_.isEmpty()) return;
    // The widest first, so a new text is measured against one sample only.
    QStringList samples = reserved_;
    samples << text();
    std::sort(samples.begin(), samples.end(),
              [this](const QString& a, const QString& b) { return textWidth(a) > textWidth(b); });
    reserved_ = samples;
    reservedWidth_ = textWidth(reserved_.front());
    // What QLabel adds around its text comes on top, as in its size hint.
    const QMargins m = contentsMargins();
    int height = 0;
    for (const QString& sample : samples) height = std::max(height, textSize(sample).height());
    setFixedSize(reservedWidth_ + m.left() + m.right() + 2 * margin(), height + m.top() + m.bottom() + 2 * margin());
}

void TextLabel::applyColor() {
    // The colour is derived from the inherited palette, not from our own
    // (which already carries the colour set last time).
    const QPalette base = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor c = Theme::color(role_, base);
    // A disabled label is faded, as the disabled control beside it is.
    QColor faded = c;
    faded.setAlphaF(c.alphaF() * 0.45f);
    if (palette().color(QPalette::Active, QPalette::WindowText) == c &&
        palette().color(QPalette::Disabled, QPalette::WindowText) == faded &&
        palette().isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    applying_ = true;
    QPalette p = palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
        p.setColor(QPalette::Disabled, role, faded);
    }
    setPalette(p);
    applying_ = false;
}

void TextLabel::changeEvent(QEvent* event) {
    if (!applying_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) applyColor();
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) applyReservedSize();
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (testAttribute(Qt::WA_OpaquePaintEvent)) QPainter(this).fillRect(rect(), GraphPainting::underlay(*this));
    QLabel::paintEvent(event);
}

}  // namespace hushnow
