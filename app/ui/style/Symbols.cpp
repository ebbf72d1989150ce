/*
 * Turns the symbol names the views use into glyphs of the bundled icon font and draws them. A name
 * goes through materialNameBySymbol to a glyph name, then through codePointsByName to a code
 * point, and fontDraws checks that code point against the loaded font. codePoint falls back to the
 * fallback symbol and then to 0. glyph, draw, pixmap and icon all build on codePoint, and they
 * draw nothing for 0. The font family, both hash maps and the raw font are function statics, built
 * on first use and reused afterwards.
 */
#include "app/ui/style/Symbols.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QRectF>

#include <algorithm>
#include <cstddef>

namespace hushnow {

// One entry of the generated list: the glyph name as a Latin-1 C string and its code point.
struct MaterialIconCodePoint {
    const char* name;
    char32_t codePoint;
};
// Generated from the icon font package's list of code points (see app/ui/CMakeLists.txt).
extern const MaterialIconCodePoint materialIconCodePoints[];
// This gives the number of entries in materialIconCodePoints.
extern const std::size_t materialIconCodePointCount;

namespace {

// The family of the icon font, loaded once. Loading the package's file directly
// works on every platform plugin; the installed family name is the fallback.
QString iconFamily() {
    // The lambda runs once, on the first call, and every later call returns the same family.
    static const QString family = [] {
        // addApplicationFont returns -1 when the file cannot be loaded.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(HUSHNOW_ICON_FONT_FILE));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) return families.front();
        }
        // This name is used when loading fails or the loaded file names no family.
        return QStringLiteral("Material Icons");
    }();
    return family;
}

const QHash<QString, char32_t>& codePointsByName() {
    static const QHash<QString, char32_t> map = [] {
        QHash<QString, char32_t> m;
        m.reserve(static_cast<qsizetype>(materialIconCodePointCount));
        for (std::size_t i = 0; i < materialIconCodePointCount; ++i)
            m.insert(QString::fromLatin1(materialIconCodePoints[i].name), materialIconCodePoints[i].codePoint);
        return m;
    }();
    return map;
}

const QHash<QString, QString>& materialNameBySymbol() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // Several symbols may map to one glyph name. If a symbol appeared twice, the later mapping
        // would win.
        for (const auto& [symbol, material] : Symbols::table()) m.insert(symbol, material);
        return m;
    }();
    return map;
}

}  // namespace

// Function-local static, built once; ear and ear.fill share one glyph name.
const std::vector<std::pair<QString, QString>>& Symbols::table() {
    static const std::vector<std::pair<QString, QString>> entries{
        {"ear", "hearing"},
        {"ear.fill", "hearing"},
        {"ear.and.waveform", "graphic_eq"},
        {"ear.trianglebadge.exclamationmark", "hearing_disabled"},
        {"hand.raised.fill", "pan_tool"},
        {"eye", "visibility"},
        {"gearshape", "settings"},
        {"power", "power_settings_new"},
        {"waveform.path.ecg", "monitor_heart"},
        {"waveform.badge.plus", "model_training"},
        {"info.circle", "info"},
        {"exclamationmark.triangle", "warning"},
        {"slider.horizontal.below.rectangle", "tune"},
        {"arrow.up.left.and.arrow.down.right", "open_in_full"},
        {"hourglass", "hourglass_empty"},
        {"headphones", "headphones"},
        {"record.circle", "radio_button_checked"},
        {"stop.circle.fill", "stop_circle"},
        {"stop.fill", "stop"},
        {"play.fill", "play_arrow"},
        {"pause.circle", "pause_circle_outline"},
        {"trash", "delete"},
        {"clock.arrow.circlepath", "history"},
        {"chevron.up", "expand_less"},
        {"chevron.down", "expand_more"},
        {"checkmark.circle", "check_circle_outline"},
        {"checkmark.seal.fill", "verified"},
    };
    return entries;
}

std::optional<char32_t> Symbols::materialCodePoint(const QString& materialName) {
    const auto& map = codePointsByName();
    const auto it = map.find(materialName);
    if (it == map.end()) return std::nullopt;
    return it.value();
}

std::optional<char32_t> Symbols::exactCodePoint(const QString& symbolName) {
    const auto& names = materialNameBySymbol();
    const auto it = names.find(symbolName);
    if (it == names.end()) return std::nullopt;
    const auto cp = materialCodePoint(it.value());
    // A code point the list knows but the loaded font lacks gives nullopt here, so codePoint falls
    // back instead of drawing nothing visible.
    if (!cp || !fontDraws(*cp)) return std::nullopt;
    return cp;
}

char32_t Symbols::codePoint(const QString& symbolName) {
    if (const auto cp = exactCodePoint(symbolName)) return *cp;
    // The fallback goes through the same table and font checks, and 0 means even it is
    // unavailable.
    if (const auto ear = exactCodePoint(QString::fromLatin1(fallbackName))) return *ear;
    return 0;
}

QString Symbols::glyph(const QString& symbolName) {
    const char32_t cp = codePoint(symbolName);
    // An empty string is the signal that makes draw return without painting.
    if (cp == 0) return {};
    return QString::fromUcs4(&cp, 1);
}

QFont Symbols::font(double pixelSize) {
    QFont f(iconFamily());
    // The size is rounded to the nearest whole pixel, with at least 1: 12.5 gives 13, and 0.3
    // gives 1.
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    // NoFontMerging stops Qt from borrowing a missing glyph from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool Symbols::fontDraws(char32_t codePoint) {
    // Built once from the icon font at 24 px and reused for every check. If it is invalid, every
    // lookup fails and codePoint returns 0.
    static const QRawFont raw = QRawFont::fromFont(font(24));
    return raw.isValid() && raw.supportsCharacter(static_cast<uint>(codePoint));
}

void Symbols::draw(QPainter& painter, const QRectF& rect, const QString& symbolName, const QColor& color,
                   double pixelSize) {
    const QString text = glyph(symbolName);
    if (text.isEmpty()) return;
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QPixmap Symbols::pixmap(const QString& symbolName, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    // The side is in device pixels, rounded: 16 px at ratio 1.5 gives 24.
    const int side = std::max(1, static_cast<int>(pixelSize * devicePixelRatio + 0.5));
    QPixmap pm(side, side);
    // With the ratio set, draw works in logical coordinates from 0 to pixelSize.
    pm.setDevicePixelRatio(devicePixelRatio);
    // The pixmap starts uninitialised, so it is cleared to transparent and only the glyph shows.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, QRectF(0, 0, pixelSize, pixelSize), symbolName, color, pixelSize);
    return pm;
}

QIcon Symbols::icon(const QString& symbolName, const QColor& color, int pixelSize) {
    QIcon icon;
    // There is one pixmap at ratio 1 and one at ratio 2, so the icon can pick the sharper one for
    // the screen.
    for (qreal dpr : {1.0, 2.0}) icon.addPixmap(pixmap(symbolName, pixelSize, color, dpr));
    return icon;
}

}  // namespace hushnow
