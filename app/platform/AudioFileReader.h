#pragma once

#include "engine/AudioFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace hushnow {

// Reads any sound file libsndfile knows (WAV, CAF, FLAC, ...) as interleaved
// 32-bit float frames. Integer files come out scaled to -1...1; float files
// come out exactly as stored.
class AudioFileReader {
public:
    AudioFileReader() = default;
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // The error text when the file cannot be opened, nothing on success.
    std::optional<std::string> open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    AudioFormat format() const { return format_; }
    std::int64_t frameCount() const { return frameCount_; }

    // Reads up to `frames` frames into `interleaved` (room for frames x
    // channels); the number read, 0 at the end or on a read error.
    std::int64_t read(float* interleaved, std::int64_t frames);
    // Back to the first frame; false when the file cannot seek.
    bool rewind();

    // The whole file, interleaved; or the error text.
    static std::optional<std::string> readAll(const std::string& path, AudioFormat& format,
                                              std::vector<float>& interleaved);

private:
    SNDFILE* file_ = nullptr;
    AudioFormat format_;
    std::int64_t frameCount_ = 0;
};

}  // namespace hushnow
