// The recording reader on any bytes: it opens or says why, and reads no more
// frames than it announced.
#include "app/platform/AudioFileReader.h"
#include "fuzz/FuzzFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hushnow::fuzz::FuzzFile files;
    const std::string path = files.write("recording.caf", data, size);
    hushnow::AudioFileReader reader;
    if (reader.open(path)) return 0;
    const int channels = reader.format().channelCount;
    if (channels <= 0 || channels > 64) return 0;
    std::vector<float> buffer(static_cast<std::size_t>(256 * channels));
    std::int64_t total = 0;
    for (int i = 0; i < 64; ++i) {
        const std::int64_t n = reader.read(buffer.data(), 256);
        if (n <= 0) break;
        total += n;
    }
    if (reader.frameCount() >= 0 && total > reader.frameCount()) std::abort();
    return 0;
}
