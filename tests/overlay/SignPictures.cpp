// Renders the sign in its states into PNG files, for looking at.
//
//   sign_pictures OUTDIR           offscreen: each state drawn over a stand-in
//                                  desktop, as a compositing window manager
//                                  would blend it, and on its own
//   sign_pictures OUTDIR --x11     on the X display in $DISPLAY: a stand-in
//                                  desktop window, then the real sign over it,
//                                  captured with `import -window root`

#include "app/overlay/OverlayController.h"
#include "app/overlay/OverlayView.h"
#include "app/overlay/OverlayWindow.h"
#include "app/settings/Settings.h"
#include "app/platform/Clock.h"
#include "dsp/CompressorCurve.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

using namespace hushnow;

namespace {

// One picture: a file name, the envelope level to show, the settings changes for that state, and
// the window size, which is 1280 x 800 unless given.
struct State {
    const char* name;
    double envelopeDb;
    std::function<void(Settings&)> configure;
    QSize size{1280, 800};
};

// Builds the level the sign would see for a given envelope: the same value raw and smoothed, the
// compressor curve's gain reduction at the state's threshold, ratio and knee, and over when the
// envelope is at or above the threshold.
LevelSnapshot snapshotFor(const Settings& settings, double envelopeDb) {
    LevelSnapshot s;
    s.envelopeDb = envelopeDb;
    s.rawEnvelopeDb = envelopeDb;
    s.gainReductionDb =
        CompressorCurve::gainReductionDb(envelopeDb, settings.thresholdDb(), settings.ratio(), settings.kneeDb());
    s.isOver = envelopeDb >= settings.thresholdDb();
    return s;
}

// Something busy to stand for the windows under the sign.
QImage desktop(QSize size) {
    // Same premultiplied format as the rendered sign image, which is drawn straight onto this one.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 110, 190));
    sky.setColorAt(1, QColor(230, 160, 60));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(250, 250, 250));
    p.setPen(Qt::NoPen);
    p.drawRect(QRect(80, 80, size.width() / 2, size.height() / 2));
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(28);
    p.setFont(f);
    for (int i = 0; i < 8; ++i)
        p.drawText(QPoint(110, 130 + 40 * i), QStringLiteral("A document window underneath, line %1").arg(i + 1));
    return image;
}

class DesktopWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, desktop(size()));
    }
};

std::vector<State> states() {
    const QString longMessage = QStringLiteral("Please keep your voices down, the class next door is taking an exam");
    QString veryLong;
    // Twenty repeats make a message too long to fit at any size, for the elided case; trimmed
    // drops the trailing space before it is set.
    for (int i = 0; i < 20; ++i) veryLong += QStringLiteral("quiet please ");
    return {
        {"all-parts-9db-over", -19, [](Settings&) {}},
        {"below-threshold", -34, [](Settings&) {}},
        {"far-over-full-red", 2, [](Settings&) {}},
        {"level-and-hint-off", -19,
         [](Settings& s) {
             s.setShowLevelOnOverlay(false);
             s.setShowDismissHintOnOverlay(false);
         }},
        {"not-reacting-message-only", -10,
         [](Settings& s) {
             s.setOverlayReactsToLevel(false);
             s.setShowLevelOnOverlay(false);
             s.setShowDismissHintOnOverlay(false);
         }},
        {"long-message-shrinks", -19, [longMessage](Settings& s) { s.setOverlayMessage(longMessage); }},
        {"very-long-message-elided", -19, [veryLong](Settings& s) { s.setOverlayMessage(veryLong.trimmed()); }},
        {"calibrated-peak", -20,
         [](Settings& s) {
             s.setIsCalibrated(true);
             s.setSplOffsetDb(94);
             s.setMode(DetectorMode::peak);
         }},
        {"opacity-zero", -19, [](Settings& s) { s.setOverlayOpacity(0); }},
        {"small-display", -19, [longMessage](Settings& s) { s.setOverlayMessage(longMessage); }, QSize(800, 600)},
        {"projector-1024x768", -19, [](Settings&) {}, QSize(1024, 768)},
        {"projector-1024x768-long-message", -19, [longMessage](Settings& s) { s.setOverlayMessage(longMessage); },
         QSize(1024, 768)},
        {"panel-3840x2160", -19, [](Settings&) {}, QSize(3840, 2160)},
        {"upright-1080x1920", -19, [](Settings&) {}, QSize(1080, 1920)},
        {"high-contrast", -19, [](Settings& s) { s.setOverlayHighContrast(true); }},
        {"quiet-minutes", -19, [](Settings& s) { s.setShowQuietOnOverlay(true); }},
        {"quiet-minutes-goal-1024x768", -19,
         [](Settings& s) {
             s.setShowQuietOnOverlay(true);
             s.setQuietGoalMinutes(20);
         },
         QSize(1024, 768)},
        {"quiet-minutes-high-contrast", -19,
         [](Settings& s) {
             s.setShowQuietOnOverlay(true);
             s.setOverlayHighContrast(true);
         }},
        {"high-contrast-far-over-1024x768", 2, [](Settings& s) { s.setOverlayHighContrast(true); }, QSize(1024, 768)},
    };
}

bool renderOffscreen(const QString& outDir) {
    QTemporaryDir folder;
    for (const State& state : states()) {
        // Each state gets its own settings file in the temporary folder, so one state's changes
        // never carry into the next.
        Settings settings(folder.filePath(QString::fromLatin1(state.name) + QStringLiteral(".json")));
        state.configure(settings);
        const LevelSnapshot snapshot = snapshotFor(settings, state.envelopeDb);
        // A manual clock starting at 100; the view's time moves only when advance is called.
        ManualClock clock(100);
        // Twelve quiet minutes so far, for the states that show them.
        OverlayView view(settings,
                         OverlaySource{.snapshot = [snapshot] { return snapshot; },
                                       .isTriggered = [] { return true; },
                                       .quietSeconds = []() -> std::optional<double> { return 12 * 60 + 5; }},
                         clock);
        // Keeps the parts of the view outside the sign transparent in the rendered image.
        view.setAttribute(Qt::WA_TranslucentBackground);
        view.resize(state.size);
        view.show();
        clock.advance(1.6);  // the hand at its largest

        // What the window holds: the sign with its translucent backdrop.
        QImage sign(state.size, QImage::Format_ARGB32_Premultiplied);
        sign.fill(Qt::transparent);
        // An empty region renders the whole widget; DrawChildren without DrawWindowBackground
        // leaves the transparent fill wherever the view paints nothing.
        view.render(&sign, QPoint(), QRegion(), QWidget::DrawChildren);
        // What a compositing window manager shows: that over the desktop.
        QImage composed = desktop(state.size);
        {
            QPainter p(&composed);
            // Default source-over blending of the premultiplied sign onto the desktop, as a
            // compositor would show it.
            p.drawImage(0, 0, sign);
        }
        const QString base = outDir + QLatin1Char('/') + QString::fromLatin1(state.name);
        // If either save fails the run stops, and main returns 1.
        if (!composed.save(base + QStringLiteral(".png")) || !sign.save(base + QStringLiteral("-alone.png"))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(base));
            return false;
        }
        std::printf("%s.png\n", qPrintable(base));
    }
    return true;
}

// Waits in real time while still handling events, so windows get painted and animations run during
// the wait.
void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

bool capture(const QString& file) {
    // Captures the whole X screen with ImageMagick's import; a nonzero exit code counts as
    // failure.
    const int rc =
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    if (rc != 0)
        std::fprintf(stderr, "import failed for %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
    return rc == 0;
}

bool renderOnX11(const QString& outDir) {
    QTemporaryDir folder;
    Settings settings(folder.filePath(QStringLiteral("settings.json")));
    LevelSnapshot snapshot = snapshotFor(settings, -19);

    DesktopWindow under;
    under.setGeometry(QGuiApplication::primaryScreen()->geometry());
    under.show();
    // Half a second for the window to be mapped and painted before the first capture.
    wait(500);
    bool ok = capture(outDir + QStringLiteral("/x11-desktop-alone.png"));

    // The source lambda captures snapshot by reference, so assigning a new snapshot later changes
    // what the live sign shows.
    OverlayController controller(settings, OverlaySource{[&] { return snapshot; }, [] { return true; }});
    controller.show();
    wait(60);
    // Putting capture first means it runs even after an earlier failure, while && ok still
    // remembers that failure.
    ok = capture(outDir + QStringLiteral("/x11-sign-fading-in.png")) && ok;
    wait(1000);
    ok = capture(outDir + QStringLiteral("/x11-sign-up.png")) && ok;
    snapshot = snapshotFor(settings, 2);
    wait(400);
    ok = capture(outDir + QStringLiteral("/x11-sign-full-red.png")) && ok;
    // The captures 150 ms and 950 ms after hide(true) are the ones named fading-out and gone.
    controller.hide(true);
    wait(150);
    ok = capture(outDir + QStringLiteral("/x11-sign-fading-out.png")) && ok;
    wait(800);
    ok = capture(outDir + QStringLiteral("/x11-sign-gone.png")) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before QApplication exists; with --x11 the platform comes from
    // the environment, and otherwise it is forced to offscreen.
    const bool x11 = argc > 2 && QByteArray(argv[2]) == "--x11";
    if (!x11) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The usage check comes after QApplication is built, because QApplication may remove Qt's own
    // options from argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: sign_pictures OUTDIR [--x11]\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    // Returns 0 when every picture was written and 1 otherwise; 2 above is kept for bad usage.
    return (x11 ? renderOnX11(outDir) : renderOffscreen(outDir)) ? 0 : 1;
}
