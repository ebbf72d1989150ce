#pragma once

#include "app/ui/style/Theme.h"

#include <QLabel>

namespace hushnow {

// A label in one of the theme's text styles and colours. The colour follows
// the surrounding palette, so switching between light and dark keeps it right.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, TextStyle style = TextStyle::body, ThemeColor role = ThemeColor::primary,
                       QWidget* parent = nullptr);

    void setStyle(TextStyle style, QFont::Weight weight);
    void setStyle(TextStyle style);
    void setMonospaced(TextStyle style, QFont::Weight weight = QFont::Normal);
    void setColorRole(ThemeColor role);
    ThemeColor colorRole() const { return role_; }

    // For a one-line text that changes at every refresh: keeps the label at
    // the size the widest of `samples` (and the text it shows) needs, so that
    // a new text never makes the surrounding layout work itself out again.
    // Align the text to the side it grows from. A text wider than that
    // widens the label once more. Kept across font changes.
    void reserveSizeFor(const QStringList& samples);
    // Shows `text`, widening the reserved size only if it does not fit.
    void setReservedText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    // Marked Qt::WA_OpaquePaintEvent (a readout that changes at every
    // refresh), the label paints what its parents show under it, so a new
    // text repaints the label alone and not the containers behind it.
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    void applyReservedSize();
    int textWidth(const QString& text) const;
    // The sum of the characters' own advances: the text's width without
    // kerning or shaping, cheap enough to check at every refresh.
    qreal advanceSum(const QString& text) const;
    QSize textSize(const QString& text) const;

    ThemeColor role_;
    bool applying_ = false;
    QStringList reserved_;
    // The widest sample's width, measured once rather than at every new text.
    int reservedWidth_ = 0;
};

}  // namespace hushnow
