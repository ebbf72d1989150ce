#include "engine/PassthroughPlayer.h"

#include <samplerate.h>

#include <algorithm>

namespace hushnow {

void PassthroughPlayer::ResamplerDeleter::operator()(void* state) const { src_delete(static_cast<SRC_STATE*>(state)); }

PassthroughPlayer::PassthroughPlayer() {
    // Made here, so the output thread never allocates; the sinc converter's
    // cheapest quality is far beyond what a room microphone carries.
    int error = 0;
    resampler_.reset(src_callback_new(&PassthroughPlayer::resamplerInput, SRC_SINC_FASTEST, 1, &error, this));
}

PassthroughPlayer::~PassthroughPlayer() = default;

void PassthroughPlayer::setInputRate(double rate) {
    inputRate_.store(rate > 0 ? rate : 0, std::memory_order_relaxed);
    restart();
}

long PassthroughPlayer::resamplerInput(void* self, float** data) {
    auto* player = static_cast<PassthroughPlayer*>(self);
    player->ring_.read(player->resamplerInput_.data(), resamplerBlockFrames);
    *data = player->resamplerInput_.data();
    return resamplerBlockFrames;
}

void PassthroughPlayer::resampleInto(float* out, int frames, double ratio) noexcept {
    auto* state = static_cast<SRC_STATE*>(resampler_.get());
    const long made = src_callback_read(state, ratio, frames, out);
    std::fill(out + std::max(made, 0L), out + frames, 0.0f);
}

const float* PassthroughPlayer::pull(int frames, double outRate) noexcept {
    float* out = scratch_.data();
    const double inRate = inputRate_.load(std::memory_order_relaxed);
    if (restartPending_.load(std::memory_order_relaxed) && restartPending_.exchange(false, std::memory_order_acquire)) {
        if (resampler_) src_reset(static_cast<SRC_STATE*>(resampler_.get()));
        steering_.reset();
    }

    // Two devices at the same nominal rate still run on two clocks, so the
    // resampler steers them too; only a rate not yet known plays unchanged.
    if (!resampler_ || !(inRate > 0) || !(outRate > 0)) {
        ring_.read(out, frames);
        return out;
    }
    // Steered by the fill, so the ring settles at its target whatever the
    // two clocks do, at the captured pitch.
    // Not while it fills up from empty: that is no drift to learn.
    double faster = 0;
    if (ring_.primed())
        faster = steering_.update(ring_.availableFrames(), ring_.targetFill(), frames, outRate);
    else
        steering_.reset();
    resampleInto(out, frames, outRate / inRate / (1.0 + faster));
    return out;
}

}  // namespace hushnow
