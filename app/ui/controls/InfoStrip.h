#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace hushnow {

class InfoHint;
class SymbolLabel;
class TextLabel;

// The help line: the hovered control's title and detail, or an info symbol
// with the fallback text while nothing is hovered. At least 34 pixels tall,
// content at the top, so one- and two-line hints do not make the window jump.
class InfoStrip : public QWidget {
    Q_OBJECT
public:
    InfoStrip(InfoHint* hint, QString fallback, QWidget* parent = nullptr);

    // What is showing: the hint's two texts, or the fallback.
    bool showsHint() const;
    QString shownTitle() const;
    QString shownDetail() const;

private:
    void refresh(bool animate);

    QPointer<InfoHint> hint_;
    QString fallback_;
    QWidget* content_;
    TextLabel* title_;
    TextLabel* detail_;
    SymbolLabel* symbol_;
    TextLabel* fallbackLabel_;
    QGraphicsOpacityEffect* fade_;
    QPropertyAnimation* fadeAnimation_;
};

}  // namespace hushnow
