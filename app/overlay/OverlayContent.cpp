/*
 * Works out from the settings and a level snapshot what one redraw of the sign shows: the
 * reduction fraction, tint, opacities and message. The readout, level block and dismiss hint are
 * added only when their settings are on. The static helpers turn decibels and tints into
 * fractions, colours and cue symbols, and make uses levelColor and levelSymbol for the level
 * block.
 */
#include "app/audio/LevelReadout.h"
#include "app/overlay/OverlayContent.h"

#include "app/platform/PlatformTexts.h"
#include "app/settings/Settings.h"

#include <algorithm>
#include <cmath>

namespace hushnow {

double OverlayContent::reductionFraction(double gainReductionDb) {
    // Example: a reduction of 9 dB gives 9 / 18 = 0.5, 27 dB is capped at 1, and zero, negative or
    // NaN reductions give 0.
    const double f = gainReductionDb / fullScaleReductionDb;
    if (!(f > 0)) return 0;  // also NaN
    return std::min(f, 1.0);
}

QColor OverlayContent::backdropColor(double tint, double opacity) {
    // NaN inputs count as 0, which gives the dark backdrop fully transparent.
    const double e = std::isnan(tint) ? 0 : std::clamp(tint, 0.0, 1.0);
    const double alpha = std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(0.05 + 0.57 * e), static_cast<float>(0.05 - 0.01 * e),
                            static_cast<float>(0.07 - 0.01 * e), static_cast<float>(alpha));
}

double OverlayContent::steppedTint(double tint, double shownTint) {
    const double t = std::isnan(tint) ? 0 : std::clamp(tint, 0.0, 1.0);
    const double stepped = std::round(t * tintSteps) / tintSteps;
    // Example with 48 steps: while 24/48 = 0.5 is shown, a tint of 0.51 is 0.01 away, under 0.75 /
    // 48 ≈ 0.0156, so 0.5 stays. A tint of 0.52 moves the backdrop to round(24.96) / 48 = 25/48.
    if (shownTint < 0 || std::abs(t - shownTint) >= 0.75 / tintSteps) return stepped;
    return shownTint;
}

ThemeColor OverlayContent::levelColor(double envelopeDb, double thresholdDb) {
    const double over = envelopeDb - thresholdDb;
    // Example: with a threshold of -28, an envelope of -20 is 8 dB over and turns red. Exactly 6
    // dB over is still orange, and exactly at the threshold is green.
    if (over > 6) return ThemeColor::red;
    if (over > 0) return ThemeColor::orange;
    return ThemeColor::green;
}

QString OverlayContent::levelSymbol(double envelopeDb, double thresholdDb) {
    switch (levelColor(envelopeDb, thresholdDb)) {
        case ThemeColor::red:
            return QStringLiteral("\u25B2\u25B2");
        case ThemeColor::orange:
            return QStringLiteral("\u25B2");
        default:
            return QStringLiteral("\u25BC");
    }
}

OverlayContent OverlayContent::make(const Settings& settings, const LevelSnapshot& snapshot) {
    OverlayContent c;
    const double thresholdDb = settings.thresholdDb();
    c.level = reductionFraction(snapshot.gainReductionDb);
    const double over = snapshot.envelopeDb - thresholdDb;
    c.overDb = over > 0 ? over : 0;
    const bool reacts = settings.overlayReactsToLevel();
    // With reacting off, or with no reduction, the backdrop stays untinted. The hand goes from
    // 0.75 opacity to fully opaque as level reaches 1.
    c.tint = reacts && c.level > 0 ? c.level : 0;
    c.backdropOpacity = settings.overlayOpacity();
    c.handOpacity = 0.75 + 0.25 * c.level;
    c.message = settings.overlayMessage();
    c.highContrast = settings.overlayHighContrast();
    // High contrast overrides the values set above, so it has to come after them.
    if (c.highContrast) {
        c.tint = 0;
        c.backdropOpacity = 1;
        c.handOpacity = 1;
    }

    if (reacts) {
        c.readout = OverlayReadout{
            QString::asprintf("%.1f dB over the threshold", c.overDb),
            QString::asprintf("a compressor at %.1f:1 would pull it down %.1f dB", settings.ratio(),
                              snapshot.gainReductionDb),
        };
    }
    if (settings.showLevelOnOverlay()) {
        const QString mode = settings.mode() == DetectorMode::peak ? QStringLiteral("Peak") : QStringLiteral("RMS");
        const LevelReadout room = LevelReadout::roomLevel(snapshot, settings);
        c.levelBlock = OverlayLevelBlock{
            room.text(LevelReadout::Form::withUnit),
            levelColor(snapshot.envelopeDb, thresholdDb),
            levelSymbol(snapshot.envelopeDb, thresholdDb),
            mode + QStringLiteral("  ·  threshold ") +
                LevelReadout::level(thresholdDb, settings).text(LevelReadout::Form::withUnit),
            OverlayBar{snapshot.envelopeDb, thresholdDb, levelBarFloorDb},
            room,
        };
    }
    // The sign never has the keyboard: only a shortcut that works from anywhere can take it down.
    if (settings.showDismissHintOnOverlay() && !PlatformTexts::advertisedShortcut().isEmpty()) {
        c.hint = OverlayHint{
            QStringLiteral("Press ") + PlatformTexts::shortcut() + QStringLiteral(" to turn HushNow off"),
            QStringLiteral("that is ") + PlatformTexts::shortcutSpelledOut() + QStringLiteral(", held together"),
        };
    }
    return c;
}

}  // namespace hushnow
