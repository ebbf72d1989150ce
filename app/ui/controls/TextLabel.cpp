#include "app/ui/controls/TextLabel.h"

#include <QApplication>
#include <QEvent>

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

void TextLabel::applyColor() {
    // The colour is derived from the inherited palette, not from our own
    // (which already carries the colour set last time).
    const QPalette base = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor c = Theme::color(role_, base);
    if (palette().color(QPalette::WindowText) == c && palette().isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    applying_ = true;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    setPalette(p);
    applying_ = false;
}

void TextLabel::changeEvent(QEvent* event) {
    if (!applying_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) applyColor();
    QLabel::changeEvent(event);
}

}  // namespace hushnow
