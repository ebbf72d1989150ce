/*
 * Scales the fonts of a window and all its descendants by the desktop's text scale times the
 * user's stored zoom. Shortcuts change the zoom in Settings, and the appZoomChanged signal
 * re-applies it everywhere. An event filter on every widget catches new children, polish and font
 * changes. Two dynamic properties on each widget separate the size its own code chose from the
 * size applied here, so restyled text is re-based and not zoomed twice. The applying_ flag stops
 * the filter from reacting to the fonts it sets itself.
 */
#include "app/shell/ContentZoom.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"

#include <QApplication>
#include <QChildEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusArgument>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

// Each zoomed widget keeps the size its own code gave its font, and the size
// it was given here, so that a font set anew by that code (a restyled label)
// is told from one set here.
constexpr const char* baseSizeKey = "hushnowZoomBaseSize";
constexpr const char* shownSizeKey = "hushnowZoomShownSize";

// pixelSize() is not positive for a font sized in points, so this returns the point size in that
// case.
double sizeOf(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }

// Keeps the font's unit: pixel sizes are rounded to a whole number, and both units are held at 1
// or more.
QFont sized(QFont font, double size) {
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    else
        font.setPointSizeF(std::max(1.0, size));
    return font;
}

double clampedZoom(double zoom) {
    const auto bounds = *SettingsTable::appZoom.bounds;
    if (!std::isfinite(zoom)) return 1;
    // Whole steps, so that Ctrl + and Ctrl - retrace each other.
    return std::clamp(std::round(zoom / ContentZoom::step) * ContentZoom::step, bounds.lower, bounds.upper);
}

// Returns 0 when nothing was read, which desktopTextScale treats as "not given".
double portalTextScaling() {
    // Elsewhere Qt has the desktop's text scaling in its font resolution.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return 0;
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("text-scaling-factor");
    // Once, at start; a portal that does not answer promptly is not waited for.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    QVariant value = reply.arguments().front();
    // The portal's value arrives wrapped in one or more variants, as a QDBusVariant or as a
    // QDBusArgument holding one, so up to three layers are unwrapped.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    bool ok = false;
    const double factor = value.toDouble(&ok);
    // A value that is not a number counts as not read.
    return ok ? factor : 0;
}

}  // namespace

ContentZoom::ContentZoom(QWidget& root, Settings& settings, double desktopTextScale, QObject* parent)
    : QObject(parent), root_(root), settings_(settings), desktop_(desktopTextScale > 0 ? desktopTextScale : 1) {
    const auto shortcut = [this](const QKeySequence& keys, void (ContentZoom::*act)()) {
        auto* s = new QShortcut(keys, &root_);
        // The shortcuts fire only while the root's window is active.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, act);
    };
    shortcut(QKeySequence::ZoomIn, &ContentZoom::zoomIn);
    // Plus is shifted on many keyboards: Ctrl = is the same key.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &ContentZoom::zoomIn);
    shortcut(QKeySequence::ZoomOut, &ContentZoom::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &ContentZoom::reset);
    connect(&settings_, &Settings::appZoomChanged, this, &ContentZoom::applyAll);
    // Filters are installed before the first pass, so widgets added during or after it are still
    // caught.
    watch(&root_);
    applyAll();
}

// For example, a desktop scale of 1.25 and a stored zoom of 1.2 give 1.5.
double ContentZoom::factor() const { return desktop_ * clampedZoom(settings_.appZoom()); }

// Starting from the clamped value, a stored zoom that is off-step or out of bounds snaps back
// before the step is added.
void ContentZoom::zoomIn() { setZoom(clampedZoom(settings_.appZoom()) + step); }
void ContentZoom::zoomOut() { setZoom(clampedZoom(settings_.appZoom()) - step); }
void ContentZoom::reset() { setZoom(1); }

// Only stores the value; the widgets are resized by applyAll when the settings emit
// appZoomChanged.
void ContentZoom::setZoom(double zoom) { settings_.setAppZoom(clampedZoom(zoom)); }

// A usable portal factor comes first, then the DPI over 96: no portal and 120 dpi give 1.25. The
// result is kept between 0.5 and 3.
double ContentZoom::desktopTextScale(double portalFactor, double logicalDpi) {
    double scale = 1;
    if (std::isfinite(portalFactor) && portalFactor > 0)
        scale = portalFactor;
    else if (std::isfinite(logicalDpi) && logicalDpi > 0)
        scale = logicalDpi / 96;
    return std::clamp(scale, 0.5, 3.0);
}

double ContentZoom::desktopTextScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return desktopTextScale(portalTextScaling(), screen ? screen->logicalDotsPerInch() : 0);
}

void ContentZoom::watch(QWidget* widget) {
    widget->installEventFilter(this);
    // findChildren searches recursively, so every existing descendant gets the filter; later ones
    // arrive through ChildAdded.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void ContentZoom::apply(QWidget* widget) {
    // Only fonts set on the widget itself: the others follow their parent's.
    if (widget != &root_ && !widget->testAttribute(Qt::WA_SetFont)) return;
    const QFont current = widget->font();
    const QVariant shown = widget->property(shownSizeKey);
    double base = widget->property(baseSizeKey).toDouble();
    // Example: the code sets 12 px and 18 is shown at 1.5; if the code then sets 14, shown (18) no
    // longer matches, so 14 becomes the new base and 21 is shown.
    if (!shown.isValid() || shown.toDouble() != sizeOf(current)) base = sizeOf(current);  // set by its own code
    if (!(base > 0)) return;
    const QFont zoomed = sized(current, base * factor());
    // setFont raises FontChange on this widget, and the flag keeps the filter from handling it as
    // a restyle.
    applying_ = true;
    widget->setProperty(baseSizeKey, base);
    widget->setProperty(shownSizeKey, sizeOf(zoomed));
    if (zoomed != current) widget->setFont(zoomed);
    applying_ = false;
}

void ContentZoom::applyAll() {
    apply(&root_);
    // The root is done first; children without their own font inherit its zoomed size.
    for (QWidget* child : root_.findChildren<QWidget*>()) apply(child);
}

bool ContentZoom::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            // Watching the new child early means its Polish, sent before it is first shown, gets
            // its font zoomed.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
            break;
        case QEvent::Polish:
        case QEvent::FontChange:
            if (!applying_)
                if (auto* widget = qobject_cast<QWidget*>(watched)) apply(widget);
            break;
        default:
            break;
    }
    // Always lets the event through to the widget.
    return QObject::eventFilter(watched, event);
}

}  // namespace hushnow
