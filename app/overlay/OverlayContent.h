#pragma once

#include "app/audio/LevelReadout.h"
#include "app/audio/LevelSnapshot.h"
#include "app/overlay/OverlayBar.h"
#include "app/ui/style/Theme.h"

#include <QColor>
#include <QString>

#include <optional>

namespace hushnow {

class Settings;

// How far over the threshold the room is and what a compressor would do.
struct OverlayReadout {
    QString overText;  // "3.2 dB over the threshold"
    QString caption;   // "a compressor at 4.0:1 would pull it down 2.4 dB"
};

// The room's level, the detector and threshold, and the level bar. The
// figure is the room's; its colour, cue and bar are the detector's against
// the threshold, which is what decides.
struct OverlayLevelBlock {
    QString levelText;  // "-21.4 dBFS"
    ThemeColor levelColor;
    QString levelCue;    // levelColor's band as a symbol, "▲"
    QString detailText;  // "RMS  ·  threshold -28.0 dBFS"
    OverlayBar bar;
    LevelReadout level{};  // what levelText says

    // The figure as the sign writes it, its cue first: "▲ -21.4 dBFS".
    QString shownLevelText() const { return levelCue + QLatin1Char(' ') + levelText; }
};

// How to switch HushNow off, at the foot of the sign.
struct OverlayHint {
    QString first;   // "Press Ctrl+Alt+Shift+Super+Q to turn HushNow off"
    QString second;  // "that is Control Alt Shift Super Q, held together"
};

// Everything one redraw of the sign shows, worked out from the settings and
// the monitor's snapshot. The optional parts are absent when switched off.
struct OverlayContent {
    double level = 0;   // the would-be gain reduction as 0 ... 1 of 18 dB
    double overDb = 0;  // envelope above the threshold, never negative
    double tint = 0;    // how red the backdrop turns, 0 ... 1
    double backdropOpacity = 1;
    double handOpacity = 0.75;
    QString message;
    // Pure white on opaque black: no tint, no dimming, no translucent ink.
    bool highContrast = false;
    std::optional<OverlayReadout> readout;
    std::optional<OverlayLevelBlock> levelBlock;
    std::optional<OverlayHint> hint;
    // How quiet the lesson has been, under the message: "Quiet for 12
    // minutes today — keep going". The sign's owner fills it in.
    std::optional<QString> quiet;

    static OverlayContent make(const Settings& settings, const LevelSnapshot& snapshot);

    // Gain reduction in dB as a fraction of full scale (18 dB), 0 ... 1.
    static double reductionFraction(double gainReductionDb);
    // The backdrop at `tint`: from (0.05, 0.05, 0.07) to (0.62, 0.04, 0.06)
    // in sRGB, at `opacity`.
    static QColor backdropColor(double tint, double opacity);
    // The tint the backdrop shows for `tint` while it shows `shownTint`
    // (negative for none yet): whole steps of 1/tintSteps, each about three
    // levels of red out of 255, too small to see, so that a level wavering in
    // a loud room does not repaint the whole display at every refresh. The
    // shown step stays until the tint has moved most of a step away from it.
    static double steppedTint(double tint, double shownTint);
    static constexpr int tintSteps = 48;
    // Red more than 6 dB over the threshold, orange over it, green otherwise.
    static ThemeColor levelColor(double envelopeDb, double thresholdDb);
    // The same bands told apart without colour, for the level's figure:
    // "▲▲" far over, "▲" over, "▼" at or under the threshold.
    static QString levelSymbol(double envelopeDb, double thresholdDb);

    static constexpr double fullScaleReductionDb = 18;
    static constexpr double levelBarFloorDb = -60;
};

}  // namespace hushnow
