#include "app/ui/panel/MiniScope.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/ProfileStore.h"
#include "app/ui/graphs/LevelScopeGraph.h"
#include "app/ui/graphs/SpectrumGraph.h"

#include <QVBoxLayout>

namespace hushnow {

MiniScope::MiniScope(Settings& settings, AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      monitor_(monitor),
      level_(new LevelScopeGraph(settings)),
      spectrum_(new SpectrumGraph(settings)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    level_->setCompact(true);
    level_->setFixedHeight(levelHeight);
    spectrum_->setCompact(true);
    spectrum_->setFixedHeight(spectrumHeight);
    // They paint the panel's plain background under their cards themselves,
    // so a refresh repaints them alone, not the panel behind them as well.
    level_->setPaintsUnderlay(true);
    spectrum_->setPaintsUnderlay(true);
    const AudioMonitor* m = &monitor_;
    spectrum_->setFilterResponse([m](double hz) { return m->detectionFilter().responseDb(hz); });
    column->addWidget(level_);
    column->addWidget(spectrum_);
    refresh();
}

void MiniScope::refresh() {
    const LevelHistory& history = monitor_.history();
    level_->setHistory(history.snapshot(), history.capacity());
    // The running input's rate (48000 when not running), so the bins land on
    // the right frequencies.
    std::optional<SpectrumFrame> frame = monitor_.spectrum().analyze(monitor_.currentSampleRate());
    hadSpectrum_ = frame.has_value();
    spectrum_->setFrame(std::move(frame));
    spectrum_->setCombinedWeights(monitor_.profiles().combinedWeights());
}

}  // namespace hushnow
