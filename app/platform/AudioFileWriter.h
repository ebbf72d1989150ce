#pragma once

#include <cstdint>
#include <optional>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace hushnow {

// Writes a recording: one channel of 32-bit float samples in a Core Audio
// Format (".caf") file, handed over in pieces. The file is built under a
// temporary name in the same folder and appears under its own name only
// when finish() succeeds, so a half-written recording never shows up.
//
// Every operation gives the error text when it fails, nothing on success.
class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();  // an unfinished file is abandoned
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    std::optional<std::string> open(const std::string& path, double sampleRate);
    std::optional<std::string> write(const float* samples, std::int64_t count);
    // Closes the file and gives it its name, replacing any file there.
    std::optional<std::string> finish();
    // Drops what was written; the name is left as it was.
    void abandon();

    bool isOpen() const { return file_ != nullptr; }
    std::int64_t framesWritten() const { return framesWritten_; }

private:
    SNDFILE* file_ = nullptr;
    std::string path_;
    std::string temporaryPath_;
    std::int64_t framesWritten_ = 0;
};

}  // namespace hushnow
