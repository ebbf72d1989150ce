#pragma once

#include <QObject>

class QWidget;

namespace hushnow {

class Settings;

// The main window's zoom: Ctrl + and Ctrl - make the text of everything in
// it larger or smaller in steps of a tenth, Ctrl 0 puts it back; the factor
// is kept in the settings ("app.zoom") for the next start. It multiplies the
// desktop's own text scaling, read once at start, so 100 % is the size the
// desktop asks for. Widgets added later (a sheet, a list's new row) and texts
// restyled later are zoomed as they come. Main thread only.
class ContentZoom : public QObject {
    Q_OBJECT
public:
    static constexpr double step = 0.1;

    ContentZoom(QWidget& root, Settings& settings, double desktopTextScale = 1.0, QObject* parent = nullptr);

    // The text's size over what the program asks for: the desktop's
    // scaling times the user's zoom.
    double factor() const;

    void zoomIn();
    void zoomOut();
    void reset();

    // The desktop's text scaling that the program's fonts, sized in pixels,
    // do not follow by themselves: the font resolution over 96 dpi that Qt
    // has left after scaling the whole window by it (on X11 the desktop's
    // text scaling arrives as that resolution), and on Wayland GNOME's
    // text-scaling-factor read through the settings portal. 1 when neither
    // says.
    static double desktopTextScale();
    // The same from what was read (`portalFactor` 0 when not read).
    static double desktopTextScale(double portalFactor, double logicalDpi);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    void apply(QWidget* widget);
    void applyAll();
    void setZoom(double zoom);

    QWidget& root_;
    Settings& settings_;
    double desktop_;
    bool applying_ = false;
};

}  // namespace hushnow
