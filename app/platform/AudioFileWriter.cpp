/*
 * Writes a mono float CAF recording under a random temporary name beside its target, and moves it
 * to the target only in finish(). Calls go open(), then any number of write(), then finish() or
 * abandon(); open() and the destructor abandon whatever is still unfinished, so the temporary file
 * is unlinked whenever the recording does not end in a successful rename.
 */
#include "app/platform/AudioFileWriter.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace hushnow {

AudioFileWriter::~AudioFileWriter() { abandon(); }

std::optional<std::string> AudioFileWriter::open(const std::string& path, double sampleRate) {
    abandon();
    // Written as a negation so that a NaN rate, which fails both comparisons, is rejected too.
    if (!(sampleRate >= 1 && sampleRate <= 10'000'000))
        return "cannot write " + path + ": invalid sample rate " + std::to_string(sampleRate);

    // mkstemp wants a writable template; the random part keeps two writers of
    // the same name apart.
    std::string temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    temporary.assign(name.data());

    SF_INFO info{};
    // libsndfile takes a whole-number rate: 44100.4 becomes 44100.
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    // SF_TRUE hands the descriptor to libsndfile, so sf_close() closes it later.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        std::string error = sf_strerror(nullptr);
        ::close(fd);
        ::unlink(temporary.c_str());
        return "cannot write " + path + ": " + error;
    }
    file_ = file;
    path_ = path;
    temporaryPath_ = temporary;
    framesWritten_ = 0;
    return std::nullopt;
}

std::optional<std::string> AudioFileWriter::write(const float* samples, std::int64_t count) {
    if (!file_) return std::string("no recording file is open");
    if (count <= 0) return std::nullopt;
    const sf_count_t written = sf_writef_float(file_, samples, count);
    // A partial write still counts the frames that made it before the error comes back.
    if (written > 0) framesWritten_ += written;
    if (written != count) return "cannot write " + path_ + ": " + sf_strerror(file_);
    return std::nullopt;
}

std::optional<std::string> AudioFileWriter::finish() {
    if (!file_) return std::string("no recording file is open");
    SNDFILE* file = file_;
    // The writer counts as closed from here on, whether or not closing and renaming succeed.
    file_ = nullptr;
    // Closing writes the final chunk sizes into the header.
    const int closed = sf_close(file);
    if (closed != 0) {
        std::string error = "cannot write " + path_ + ": " + sf_error_number(closed);
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return error;
    }
    // The temporary file sits in the same folder as the target, so the rename replaces any old
    // file in one step.
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        std::string error = "cannot write " + path_ + ": " + std::strerror(errno);
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return error;
    }
    temporaryPath_.clear();
    return std::nullopt;
}

void AudioFileWriter::abandon() {
    if (file_) {
        sf_close(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    framesWritten_ = 0;
}

}  // namespace hushnow
