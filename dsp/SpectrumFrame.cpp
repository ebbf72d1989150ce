/*
 * Builds a spectrum frame around moved-in bins and derives each bin's width in Hz from its sample
 * rate.
 */
#include "dsp/SpectrumFrame.h"

#include <utility>

namespace hushnow {

SpectrumFrame::SpectrumFrame(std::vector<float> magnitudesDb, double sampleRate)
    : magnitudesDb(std::move(magnitudesDb)), sampleRate(sampleRate) {}

double SpectrumFrame::binWidth() const {
    if (magnitudesDb.empty()) return 0;
    // For example, 1024 bins at 48000 Hz give 48000 / 2048 = 23.4375 Hz per bin.
    return sampleRate / (2.0 * double(magnitudesDb.size()));
}

}  // namespace hushnow
