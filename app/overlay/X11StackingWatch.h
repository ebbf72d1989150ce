#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace hushnow {

// Tells when another top-level window may have been put above the sign on
// X11: a window mapped, moved in the stacking order or circulated anywhere
// on the display. The sign raises itself again then, and only then, rather
// than on every refresh. While it exists it asks the X server for the root
// window's substructure events, and gives them back when destroyed. Does
// nothing on other platforms. Main thread only.
class X11StackingWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `own` are the sign's windows: their own restacking is not news.
    explicit X11StackingWatch(std::vector<WId> own, QObject* parent = nullptr);
    ~X11StackingWatch() override;

    bool isWatching() const { return root_ != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // Once per turn of the event loop, however many windows moved in it.
    void windowPutAbove();

private:
    std::vector<WId> own_;
    std::uint32_t root_ = 0;
    std::uint32_t rootMaskBefore_ = 0;
    bool announced_ = false;
};

}  // namespace hushnow
