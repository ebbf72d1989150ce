/*
 * Tests a CAF writer and reader with mono 32-bit float samples written in pieces of any size. The
 * header is checked with the separate soxi tool, and the samples are read back bit for bit. It
 * also checks that a file appears under its name only after finish, replacing any older file, and
 * that failures come back as text naming the file. On success open, write and finish return
 * std::nullopt; on failure they return a message.
 */
#include "app/platform/AudioFileReader.h"
#include "app/platform/AudioFileWriter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace hushnow {
namespace {

// Runs soxi through the shell and returns its output and error text together. Trailing newlines
// and spaces are stripped, so the result compares equal to a bare value such as "caf". If popen
// fails it returns a marker text. The unique_ptr closes the pipe with pclose on every return.
std::string soxi(const std::string& option, const std::string& path) {
    const std::string command = "soxi " + option + " '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return "(soxi did not run)";
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Values a float file must keep bit for bit, including ones a file of
// integers or a peak-normalising reader would change.
std::vector<float> awkwardSamples(std::size_t count) {
    std::vector<float> samples(count);
    // A sine of amplitude 0.9 plus a tiny offset that cycles over seven steps, so neighbouring
    // samples differ in their low bits.
    for (std::size_t i = 0; i < count; ++i) samples[i] = 0.9f * std::sin(0.0137f * float(i)) + 1e-7f * float(i % 7);
    const float specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              1.5f,
                              -3.25f,
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(),
                              1e-30f,
                              0.333333343f};
    // Places the specials at i*97 mod count. For the 7-frame case, i from 0 to 6 lands at indices
    // 0, 6, 5, 4, 3, 2 and 1, so only the first seven specials fit. For 0 frames nothing is
    // placed.
    for (std::size_t i = 0; i < std::size(specials) && i < count; ++i) samples[i * 97 % count] = specials[i];
    return samples;
}

class AudioFileTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::string path(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }
    // Names only. It is used to check that no file other than the expected one is left in the
    // folder.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path().toStdString()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

struct WriteCase {
    double sampleRate;
    std::vector<std::int64_t> pieces;  // the sizes handed to write(), in order
};

// Each WriteCase runs the test below once.
class RecordingFile : public AudioFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(RecordingFile, IsMonoFloatCafThatReadsBackSampleExact) {
    const WriteCase& c = GetParam();
    std::int64_t total = 0;
    for (std::int64_t piece : c.pieces) total += piece;
    const std::vector<float> samples = awkwardSamples(static_cast<std::size_t>(total));
    const std::string file = path("take.caf");

    AudioFileWriter writer;
    ASSERT_EQ(writer.open(file, c.sampleRate), std::nullopt);
    std::int64_t offset = 0;
    for (std::int64_t piece : c.pieces) {
        ASSERT_EQ(writer.write(samples.data() + offset, piece), std::nullopt);
        offset += piece;
    }
    // framesWritten is the sum of all the pieces, including pieces of size zero.
    EXPECT_EQ(writer.framesWritten(), total);
    ASSERT_EQ(writer.finish(), std::nullopt);

    // An independent reader's view of the header.
    EXPECT_EQ(soxi("-t", file), "caf");
    EXPECT_EQ(soxi("-c", file), "1");
    // soxi prints the rate as a whole number, so the expected rate is rounded the same way.
    EXPECT_EQ(soxi("-r", file), std::to_string(std::lround(c.sampleRate)));
    EXPECT_EQ(soxi("-s", file), std::to_string(total));
    EXPECT_EQ(soxi("-b", file), "32");
    EXPECT_EQ(soxi("-e", file), "Floating Point PCM");

    AudioFileReader reader;
    ASSERT_EQ(reader.open(file), std::nullopt);
    EXPECT_EQ(reader.format(), (AudioFormat{std::round(c.sampleRate), 1}));
    EXPECT_EQ(reader.frameCount(), total);
    // Asks for 10 frames more than the file holds, into a buffer filled with 42. read must return
    // only the true count.
    std::vector<float> back(static_cast<std::size_t>(total) + 10, 42.0f);
    EXPECT_EQ(reader.read(back.data(), total + 10), total);
    back.resize(static_cast<std::size_t>(total));
    // Bit for bit: -0 stays -0 and subnormals stay.
    if (total > 0) {
        // Compared as bytes, because float == treats -0 and 0 as equal.
        EXPECT_EQ(std::memcmp(back.data(), samples.data(), samples.size() * sizeof(float)), 0);
    }
}

// The cases are 4096*3+1808 = 14096 frames; 1+4095+0+20000 = 24096 frames with a one-frame write
// and an empty write; 7 frames, fewer than the specials; and nothing at all.
INSTANTIATE_TEST_SUITE_P(Pieces, RecordingFile,
                         ::testing::Values(WriteCase{48000, {4096, 4096, 4096, 1808}},  // 14096 frames
                                           WriteCase{44100, {1, 4095, 0, 20000}}, WriteCase{16000, {7}},
                                           WriteCase{48000, {0}}));  // an empty recording is still a file

TEST_F(AudioFileTest, OnlyAFinishedRecordingAppearsUnderItsName) {
    const std::string file = path("take.caf");
    const float samples[64] = {};
    {
        AudioFileWriter writer;
        ASSERT_EQ(writer.open(file, 48000), std::nullopt);
        ASSERT_EQ(writer.write(samples, 64), std::nullopt);
        // Before finish, nothing exists under the final name.
        EXPECT_FALSE(std::filesystem::exists(file));
    }  // dropped unfinished: nothing is left behind
    // A writer destroyed without finish leaves the folder empty, with no partial file under any
    // name.
    EXPECT_TRUE(folderEntries().empty());

    // A finished one replaces what was there.
    {
        // An older file with the same name, to be replaced.
        std::FILE* old = std::fopen(file.c_str(), "w");
        std::fputs("old", old);
        std::fclose(old);
    }
    AudioFileWriter writer;
    ASSERT_EQ(writer.open(file, 48000), std::nullopt);
    ASSERT_EQ(writer.write(samples, 64), std::nullopt);
    ASSERT_EQ(writer.finish(), std::nullopt);
    // Only the finished file remains: nothing else is left behind.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"take.caf"});
    AudioFileReader reader;
    ASSERT_EQ(reader.open(file), std::nullopt);
    // The reader sees the new 64 frames, not the three bytes that were there before.
    EXPECT_EQ(reader.frameCount(), 64);
}

TEST_F(AudioFileTest, FailuresComeBackAsTextNamingTheFile) {
    AudioFileWriter writer;
    const std::string nowhere = path("no-such-folder/take.caf");
    const auto opened = writer.open(nowhere, 48000);
    ASSERT_TRUE(opened);
    EXPECT_NE(opened->find(nowhere), std::string::npos) << *opened;
    // After a failed open the writer stays closed.
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(writer.write(nullptr, 1));          // nothing open
    // A rate of 0 is refused.
    EXPECT_TRUE(writer.open(path("take.caf"), 0));  // no such rate
    // Neither failed open created a file.
    EXPECT_TRUE(folderEntries().empty());

    AudioFileReader reader;
    const auto missing = reader.open(path("missing.caf"));
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("missing.caf"), std::string::npos) << *missing;
    {
        std::FILE* junk = std::fopen(path("junk.caf").c_str(), "w");
        std::fputs("not audio", junk);
        std::fclose(junk);
    }
    // A file that is not audio is refused both by open and by the static readAll.
    EXPECT_TRUE(reader.open(path("junk.caf")));
    AudioFormat format;
    std::vector<float> samples;
    EXPECT_TRUE(AudioFileReader::readAll(path("junk.caf"), format, samples));
}

}  // namespace
}  // namespace hushnow
