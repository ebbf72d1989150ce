#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace hushnow {

class InfoHint;

// Puts a title and detail into an InfoHint while the pointer is over a widget,
// or once it is tapped.
// On leaving it clears the hint only if the hint still carries its own title,
// so a neighbour that took the hint meanwhile keeps it.
class InfoHover : public QObject {
    Q_OBJECT
public:
    InfoHover(QWidget* target, InfoHint* hint, QString title, QString detail);

    void enter();
    void leave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<InfoHint> hint_;
    QString title_;
    QString detail_;
};

// Attaches hover help to `target` (the attachment lives as long as the target)
// and returns `target`, so it can be used inline while building a layout.
template <typename W>
W* info(W* target, InfoHint* hint, const QString& title, const QString& detail) {
    new InfoHover(target, hint, title, detail);
    return target;
}

}  // namespace hushnow
