/*
 * Opens a sound file through libsndfile and hands out its frames as interleaved floats, in pieces
 * through read() or all at once through readAll(); a reader that failed to open or was closed
 * reports a zero format and 0 frames.
 */
#include "app/platform/AudioFileReader.h"

#include <sndfile.h>

namespace hushnow {

AudioFileReader::~AudioFileReader() { close(); }

std::optional<std::string> AudioFileReader::open(const std::string& path) {
    // Any file already open is released first, so a failed open leaves the reader closed rather
    // than still on the old file.
    close();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return "cannot read " + path + ": " + sf_strerror(nullptr);
    // A file with no channels or no rate would give a zero format that no caller could size
    // buffers from, so it counts as unreadable.
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        return "cannot read " + path + ": no audio in the file";
    }
    file_ = file;
    format_ = AudioFormat{static_cast<double>(info.samplerate), info.channels};
    frameCount_ = info.frames;
    return std::nullopt;
}

void AudioFileReader::close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    format_ = {};
    frameCount_ = 0;
}

std::int64_t AudioFileReader::read(float* interleaved, std::int64_t frames) {
    if (!file_ || frames <= 0) return 0;
    const sf_count_t got = sf_readf_float(file_, interleaved, frames);
    return got > 0 ? got : 0;
}

bool AudioFileReader::rewind() { return file_ && sf_seek(file_, 0, SEEK_SET) == 0; }

std::optional<std::string> AudioFileReader::readAll(const std::string& path, AudioFormat& format,
                                                    std::vector<float>& interleaved) {
    AudioFileReader reader;
    if (auto error = reader.open(path)) return error;
    format = reader.format();
    const auto channels = static_cast<std::size_t>(format.channelCount);
    interleaved.assign(static_cast<std::size_t>(reader.frameCount()) * channels, 0.0f);
    std::int64_t total = 0;
    while (total < reader.frameCount()) {
        const std::int64_t got =
            reader.read(interleaved.data() + total * format.channelCount, reader.frameCount() - total);
        if (got == 0) break;
        total += got;
    }
    // A header that promises more than the file holds: keep what is there.
    if (total == 0 && reader.frameCount() > 0) return "cannot read " + path + ": no samples could be read";
    interleaved.resize(static_cast<std::size_t>(total) * channels);
    return std::nullopt;
}

}  // namespace hushnow
