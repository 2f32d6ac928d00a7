// The rendered clips as a player would meet them, measured with sox: format, length, level, and
// the seams a loop or a one-shot could click at.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sound_clips.h"

namespace tarn::test {
namespace {

constexpr double kLsb = 1.0 / 32768;

std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  std::array<char, 4096> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
    output.append(chunk.data(), n);
  return output;
}

// The "Overall" column of one line of `sox ... stats`, over the part of the file `effects` picks.
double Stat(const ClipSpec& clip, const std::string& label, const std::string& effects = "") {
  const std::string output = Output("sox '" + ClipPath(clip) + "' -n " + effects + " stats 2>&1");
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label, 0) != 0) continue;
    std::istringstream value(line.substr(label.size()));
    double number = NAN;
    value >> number;
    return number;
  }
  ADD_FAILURE() << "no \"" << label << "\" in sox stats of " << clip.name << ":\n" << output;
  return NAN;
}

struct Frame {
  double left, right;
};

// Samples as sox prints them (-t dat), for the part of the file `trim` picks.
std::vector<Frame> Samples(const ClipSpec& clip, const std::string& trim) {
  std::istringstream lines(Output("sox '" + ClipPath(clip) + "' -t dat - " + trim));
  std::vector<Frame> frames;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream values(line);
    double time = 0;
    Frame frame{};
    if (values >> time >> frame.left >> frame.right) frames.push_back(frame);
  }
  return frames;
}

TEST(SoundFiles, AreCdQualityStereoOfTheRightLength) {
  for (const ClipSpec& clip : kClips) {
    SCOPED_TRACE(clip.name);
    ASSERT_TRUE(std::filesystem::is_regular_file(ClipPath(clip)));
    std::string info;
    for (const char* field : {"-r", "-b", "-c", "-e"})
      info += Output(std::string("soxi ") + field + " '" + ClipPath(clip) + "'");
    EXPECT_EQ(info, "44100\n16\n2\nSigned Integer PCM\n");
    const double seconds = Stat(clip, "Length s");
    EXPECT_GE(seconds, clip.minSeconds);
    EXPECT_LE(seconds, clip.maxSeconds);
  }
}

TEST(SoundFiles, AreNormalisedWithoutClipping) {
  for (const ClipSpec& clip : kClips) {
    SCOPED_TRACE(clip.name);
    const double peak = Stat(clip, "Pk lev dB");
    EXPECT_LT(peak, -1.0) << "too close to clipping";
    EXPECT_GT(peak, -8.0) << "not normalised";
    const double rms = Stat(clip, "RMS lev dB");
    EXPECT_GE(rms, clip.minRmsDb);
    EXPECT_LE(rms, clip.maxRmsDb);
    EXPECT_LT(std::abs(Stat(clip, "DC offset")), 0.005);
  }
}

// Played end to end, the last frame meets the first: the step there must look like any other
// step of the sound, not like a cut.
TEST(SoundFiles, LoopsJoinWithoutAClick) {
  for (const ClipSpec& clip : kClips) {
    if (clip.kind == Kind::kOneShot) continue;
    SCOPED_TRACE(clip.name);
    const std::vector<Frame> head = Samples(clip, "trim 0 2s");
    const std::vector<Frame> tail = Samples(clip, "trim -2s");
    ASSERT_EQ(head.size(), 2u);
    ASSERT_EQ(tail.size(), 2u);
    for (double Frame::*channel : {&Frame::left, &Frame::right}) {
      const double join = std::abs(head[0].*channel - tail[1].*channel);
      const double nearby = std::max(std::abs(head[1].*channel - head[0].*channel),
                                     std::abs(tail[1].*channel - tail[0].*channel));
      EXPECT_LE(join, 3 * nearby + 4 * kLsb) << "join " << join << ", nearby steps " << nearby;
    }
    // Nor may a track fade out towards its end, or in from its start: both ends keep to the
    // track's own level.
    if (clip.kind == Kind::kTrack) {
      const double whole = Stat(clip, "RMS lev dB");
      EXPECT_GT(Stat(clip, "RMS lev dB", "trim -0.5"), whole - 10);
      EXPECT_GT(Stat(clip, "RMS lev dB", "trim 0 0.5"), whole - 10);
    }
  }
}

TEST(SoundFiles, OneShotsStartAndEndInSilence) {
  for (const ClipSpec& clip : kClips) {
    if (clip.kind != Kind::kOneShot) continue;
    SCOPED_TRACE(clip.name);
    const std::vector<Frame> head = Samples(clip, "trim 0 1s");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_LT(std::max(std::abs(head[0].left), std::abs(head[0].right)), 0.01);
    EXPECT_LT(Stat(clip, "Pk lev dB", "trim -0.01"), -60.0) << "still sounding when cut";
  }
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundFiles, RenderTheSameBytesEveryTime) {
  std::string folder = (std::filesystem::temp_directory_path() / "tarn-synth-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  ASSERT_EQ(std::system((std::string("'") + TARN_SYNTH + "' '" + folder + "'").c_str()), 0);
  for (const ClipSpec& clip : kClips) {
    SCOPED_TRACE(clip.name);
    const std::string again =
        Contents(std::filesystem::path(folder) / (clip.name + std::string(".wav")));
    EXPECT_FALSE(again.empty());
    EXPECT_TRUE(again == Contents(ClipPath(clip)));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarn::test
