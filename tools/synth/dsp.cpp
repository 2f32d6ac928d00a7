/*
 * Synthesises sounds offline as float samples at kRate. Each voice builds a mono tone of its own
 * from sine partials, filtered noise or both, gives it an envelope and adds it to the stereo
 * Buffer through Mix, so voices pile up and never replace each other. Folding, reverb, fading and
 * normalising then work on the whole buffer in place, after the voices are in. A loop has to be
 * folded to one period before the looped reverb runs over it. Noisy voices draw from the caller's
 * Rng, so the order of calls is part of the sound.
 */
#include "dsp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tarn::synth {
namespace {

constexpr double kPi = std::numbers::pi;
// Partials above this are left out: they would alias, and nobody misses them.
constexpr double kHighestPartial = 0.42 * kRate;

// Rounds to the nearest frame: 0.003 s is 132.3 and gives 132. The time must not be negative,
// because the result is unsigned.
std::size_t FramesOf(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// 0 -> 1 over `frames` along half a cosine, which starts and ends without a corner.
double RaisedCosine(std::size_t i, std::size_t frames) {
  // Lets callers run past the ramp, and also covers a ramp of no frames, which would divide by
  // zero below.
  if (i >= frames) return 1;
  return 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(frames));
}

// Soft start and a short fade at the very end, so a tone cut at -60 dB leaves no step.
void ShapeEnds(std::vector<float>& tone, double attackSeconds) {
  // Both ramps are cut to the tone's length, so a very short or empty tone stays within bounds.
  // The fade counts back from the last sample, which gets a gain of exactly 0.
  const std::size_t attack = std::min(FramesOf(attackSeconds), tone.size());
  for (std::size_t i = 0; i < attack; ++i) tone[i] *= static_cast<float>(RaisedCosine(i, attack));
  const std::size_t fade = std::min(FramesOf(0.005), tone.size());
  for (std::size_t i = 0; i < fade; ++i)
    tone[tone.size() - 1 - i] *= static_cast<float>(RaisedCosine(i, fade));
}

// Keeps a running phase small so it loses no precision; floor also brings negative phases into
// range, as -0.25 becomes 0.75.
double Wrap(double cycles) {
  return cycles - std::floor(cycles);
}

// Sine of a phase given in cycles, from a table: for voices whose pitch moves.
double Sine(double cycles) {
  constexpr int kSize = 4096;
  // Built once, on the first call. Entry 4096 closes the cycle, so that the interpolation has a
  // right-hand neighbour when i is 4095.
  static const std::array<double, kSize + 1> table = [] {
    std::array<double, kSize + 1> t{};
    for (int i = 0; i <= kSize; ++i) t[i] = std::sin(2 * kPi * i / kSize);
    return t;
  }();
  const double position = Wrap(cycles) * kSize;
  const int i = static_cast<int>(position);
  const double frac = position - i;
  return table[i] + (table[i + 1] - table[i]) * frac;
}

// Adds a sine that shrinks by `fall` every frame, by turning a phasor: much cheaper than a sine
// per sample, and exact enough over the few seconds a tone lasts.
void AddSine(std::span<float> tone, double hz, double level, double fall, double phaseCycles) {
  const double w = 2 * kPi * hz / kRate;
  // Multiplying by (c, s) turns the phasor by one frame's angle and shrinks it by `fall` together;
  // a fall of 1 holds the level steady.
  const double c = std::cos(w) * fall, s = std::sin(w) * fall;
  double re = level * std::cos(2 * kPi * phaseCycles), im = level * std::sin(2 * kPi * phaseCycles);
  for (float& sample : tone) {
    sample += static_cast<float>(im);
    // The new real part waits in `next` because the imaginary part still needs the old one.
    const double next = re * c - im * s;
    im = re * s + im * c;
    re = next;
  }
}

}  // namespace

// The vectors start as zeros, which Mix needs since it only adds.
Buffer::Buffer(double seconds) : left(FramesOf(seconds)), right(FramesOf(seconds)) {}

void Buffer::Mix(double start, std::span<const float> mono, double pan) {
  // Maps the pan to an angle from 0 to a quarter turn. At the centre both gains are 0.707 times
  // the root of 2, so 1; hard left gives 1.414 and 0. The squares always sum to 2.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1) * kPi / 4;
  const float gainLeft = static_cast<float>(std::cos(angle) * std::numbers::sqrt2);
  const float gainRight = static_cast<float>(std::sin(angle) * std::numbers::sqrt2);
  const std::size_t first = FramesOf(start);
  for (std::size_t i = 0; i < mono.size() && first + i < Frames(); ++i) {
    left[first + i] += mono[i] * gainLeft;
    right[first + i] += mono[i] * gainRight;
  }
}

double Rng::Uniform() {
  // The state moves on by a fixed odd step and the output is a scramble of it. Keeping the top 53
  // bits fills a double exactly, so the largest result is just under 1.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// The coefficients are divided by a0 here so that Step need not divide. Steady input passes at
// gain 1. As in the other two shapes, hz has to lie below half of kRate and q above 0.
Biquad Biquad::LowPass(double hz, double q) {
  const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha;
  Biquad f;
  f.b0_ = (1 - c) / 2 / a0;
  f.b1_ = (1 - c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

// Gain is 1 at hz whatever q is, and a larger q narrows the band; b0 and b2 cancel, so steady
// input is blocked.
Biquad Biquad::BandPass(double hz, double q) {
  const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha;
  Biquad f;
  f.b0_ = alpha / a0;
  f.b1_ = 0;
  f.b2_ = -alpha / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

// The mirror of LowPass: the three b terms sum to zero, so steady input is removed, while the
// highest frequencies pass at gain 1.
Biquad Biquad::HighPass(double hz, double q) {
  const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha;
  Biquad f;
  f.b0_ = (1 + c) / 2 / a0;
  f.b1_ = -(1 + c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

double Biquad::Step(double x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value has to be overwritten first, or both slots would hold the newest. This history
  // belongs to one signal, so every voice makes its own filter.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

// Equal temperament around note 69 at 440 Hz: 81 gives 880, and 60 about 261.6.
double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void AddStruck(Buffer& out, double start, double hz, std::span<const Partial> partials, double gain,
               double pan, double held) {
  // Each partial stops once it is 60 dB below the loudest one; quiet ones end early.
  double loudest = 0;
  for (const Partial& p : partials) loudest = std::max(loudest, p.level);
  const double floor = loudest * 1e-3;
  // The cap turns the huge kLetRing into a workable frame count; it also means that no tone
  // outlasts 60 s plus the release.
  const std::size_t damped = FramesOf(std::min(held, 60.0)), release = FramesOf(0.12);
  // Solves level * exp(-t / decay) = floor for t. With the loudest at 1, a level of 0.1 and a
  // decay of 0.15 s last 0.15 * ln(100), about 0.69 s. Levels at or under the floor leave early,
  // before the logarithm could turn negative.
  auto framesOf = [&](const Partial& p) {
    if (hz * p.ratio >= kHighestPartial || p.level <= floor) return std::size_t{0};
    return std::min(FramesOf(p.decay * std::log(p.level / floor)), damped + release);
  };
  std::size_t length = 0;
  for (const Partial& p : partials) length = std::max(length, framesOf(p));
  std::vector<float> tone(length);
  for (const Partial& p : partials)
    AddSine(std::span(tone).first(framesOf(p)), hz * p.ratio, p.level * gain,
            std::exp(-1.0 / (p.decay * kRate)), 0);
  // Does nothing when the tone has died before the damping point; otherwise it runs down to
  // silence over the release.
  for (std::size_t i = damped; i < length; ++i)
    tone[i] *= static_cast<float>(1 - RaisedCosine(i - damped, release));
  ShapeEnds(tone, 0.003);
  out.Mix(start, tone, pan);
}

void AddPluck(Buffer& out, double start, double hz, double gain, double pan, double ring,
              double held) {
  // Low strings ring longer; a pluck a fifth of the way along leaves every partial some energy.
  const double body = ring * std::clamp(1.4 * std::sqrt(220.0 / hz), 0.3, 1.5);
  std::vector<Partial> partials;
  for (int k = 1; k <= 30; ++k) {
    const double shape = std::abs(std::sin(kPi * k * 0.19)) / std::pow(k, 1.6);
    // Upper partials are a little sharp, as on a stiff string, and die sooner: the tenth sits at
    // about 10.06 times the fundamental and has a sixth of the decay.
    partials.push_back({k * std::sqrt(1 + 0.00012 * k * k), shape, body / (1 + 0.05 * k * k)});
  }
  AddStruck(out, start, hz, partials, gain, pan, held);
}

void AddMarimba(Buffer& out, double start, double hz, double gain, double pan) {
  // Higher bars sound shorter: 0.3 s at 440 Hz, 0.15 s at 1760 Hz. The upper partials take small
  // shares of this, so only the fundamental is left after the stroke.
  const double body = std::clamp(0.3 * std::sqrt(440.0 / hz), 0.08, 0.8);
  const Partial partials[] = {{1, 1, body}, {3.93, 0.3, body * 0.18}, {9.8, 0.1, body * 0.06}};
  AddStruck(out, start, hz, partials, gain, pan);
}

void AddBell(Buffer& out, double start, double hz, double gain, double pan) {
  // The decays do not change with pitch. The last partial lies an octave below the note and rings
  // longest.
  const Partial partials[] = {
      {1, 1, 1.4}, {2.76, 0.42, 0.6}, {5.40, 0.22, 0.3}, {8.93, 0.1, 0.15}, {0.5, 0.15, 1.8}};
  AddStruck(out, start, hz, partials, gain, pan);
}

void AddFlute(Buffer& out, double start, double seconds, double hz, double gain, double pan,
              Rng& rng) {
  constexpr double kRelease = 0.18;
  constexpr double kHarmonics[] = {1, 0.22, 0.07, 0.03};
  const std::size_t held = FramesOf(seconds), release = FramesOf(kRelease);
  std::vector<float> tone(held + release);
  // The breath is centred an octave above the note, but never higher than 6000 Hz.
  Biquad breath = Biquad::BandPass(std::min(hz * 2, 6000.0), 1.3);
  double phase = 0;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The note is blown in slightly flat and settles; vibrato arrives only on held notes.
    const double scoop = -0.006 * std::exp(-t / 0.03);
    // Fades in between 0.3 and 0.7 s. The same swing moves the pitch by up to 0.45 % and, below,
    // the loudness by up to 3 %.
    const double vibrato = std::clamp((t - 0.3) / 0.4, 0.0, 1.0) * Sine(5.1 * t);
    // The phase is summed frame by frame because the pitch moves. Dropping whole cycles does not
    // disturb the harmonics, which use whole multiples of it.
    phase = Wrap(phase + hz * (1 + scoop + 0.0045 * vibrato) / kRate);
    double harmonics = 0;
    for (int k = 0; k < 4; ++k)
      if (hz * (k + 1) < kHighestPartial) harmonics += kHarmonics[k] * Sine(phase * (k + 1));
    const double chiff = 0.22 * std::exp(-t / 0.025);
    const double noise = breath.Step(rng.Bipolar()) * (0.07 + chiff);
    double envelope = RaisedCosine(i, FramesOf(0.07)) * (1 + 0.03 * vibrato);
    // The release multiplies the attack instead of replacing it, so a note shorter than the attack
    // does not jump to full level.
    if (i >= held) envelope *= 1 - RaisedCosine(i - held, release);
    tone[i] = static_cast<float>((harmonics + noise) * envelope * gain);
  }
  out.Mix(start, tone, pan);
}

void AddPad(Buffer& out, double start, double seconds, double hz, double gain, double pan) {
  constexpr double kLevels[] = {1, 0.3, 0.12};
  constexpr double kDetune[] = {1.0, 1.0023};
  const std::size_t held = FramesOf(seconds), release = FramesOf(1.6), attack = FramesOf(1.0);
  std::vector<float> tone(held + release);
  // Two copies 0.23 % apart beat slowly against each other, about once in two seconds at 220 Hz;
  // the factor 0.5 shares the level between them.
  for (double detune : kDetune)
    for (int k = 0; k < 3; ++k)
      if (hz * detune * (k + 1) < kHighestPartial)
        AddSine(tone, hz * detune * (k + 1), 0.5 * kLevels[k], 1.0, 0.25 * k);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    double envelope = RaisedCosine(i, attack);
    if (i >= held) envelope *= 1 - RaisedCosine(i - held, release);
    tone[i] = static_cast<float>(tone[i] * envelope * gain);
  }
  out.Mix(start, tone, pan);
}

void AddDrum(Buffer& out, double start, double hz, double gain, double pan, Rng& rng) {
  std::vector<float> tone(FramesOf(1.1));
  Biquad skin = Biquad::LowPass(1600, 0.7);
  double phase = 0;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch starts 60 % high and settles with a time constant of 20 ms; the body needs about
    // 1.1 s to fall by 60 dB, which sets the length.
    phase = Wrap(phase + hz * (1 + 0.6 * std::exp(-t / 0.02)) / kRate);
    const double body = Sine(phase) * std::exp(-t / 0.16);
    const double noise = skin.Step(rng.Bipolar()) * 0.5 * std::exp(-t / 0.012);
    tone[i] = static_cast<float>((body + noise) * gain);
  }
  ShapeEnds(tone, 0.001);
  out.Mix(start, tone, pan);
}

void AddNoiseBurst(Buffer& out, double start, double hz, double q, double decay, double gain,
                   double pan, Rng& rng) {
  // decay * ln(1000) is the time to fall by 60 dB: a decay of 0.005 s gives 0.0345 s, or 1523
  // frames.
  std::vector<float> tone(FramesOf(decay * std::log(1000.0)));
  Biquad filter = Biquad::BandPass(hz, q);
  const double fall = std::exp(-1.0 / (decay * kRate));
  double level = gain;
  for (float& sample : tone) {
    sample = static_cast<float>(filter.Step(rng.Bipolar()) * level);
    level *= fall;
  }
  ShapeEnds(tone, 0.0008);
  out.Mix(start, tone, pan);
}

void FoldIntoLoop(Buffer& buffer, std::size_t frames) {
  // With 44100 frames, frame 50000 lands on 5900, and a tail longer than a whole period wraps
  // again. A buffer shorter than `frames` is padded with silence by the resize.
  for (std::size_t i = frames; i < buffer.Frames(); ++i) {
    buffer.left[i % frames] += buffer.left[i];
    buffer.right[i % frames] += buffer.right[i];
  }
  buffer.left.resize(frames);
  buffer.right.resize(frames);
}

namespace {

// An echo line with a smoothing filter in its feedback, so that highs fade faster than lows. The
// feedback has to stay below 1 for the echoes to die away.
class Comb {
 public:
  Comb(std::size_t length, double feedback, double damping)
      : line_(length), feedback_(feedback), damping_(damping) {}
  double Step(double x) {
    // The oldest sample is read before its slot is overwritten, which makes the delay exactly the
    // line's length.
    const double y = line_[at_];
    filtered_ = y * (1 - damping_) + filtered_ * damping_;
    line_[at_] = x + filtered_ * feedback_;
    at_ = (at_ + 1) % line_.size();
    return y;
  }

 private:
  std::vector<double> line_;
  double feedback_, damping_, filtered_ = 0;
  std::size_t at_ = 0;
};

// Thickens the echoes: a click comes out at once inverted, again after one line length, then at
// half the level on each further round.
class AllPass {
 public:
  explicit AllPass(std::size_t length) : line_(length) {}
  double Step(double x) {
    const double delayed = line_[at_];
    line_[at_] = x + delayed * 0.5;
    at_ = (at_ + 1) % line_.size();
    return delayed - x;
  }

 private:
  std::vector<double> line_;
  std::size_t at_ = 0;
};

// One ear of the room; the other ear uses slightly longer lines so the two decorrelate.
class RoomChannel {
 public:
  RoomChannel(std::size_t spread, double room, double damping) {
    // The lengths differ so that the echoes of the eight combs do not fall together; the shortest,
    // 1116 frames, is about 25 ms.
    for (std::size_t length : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617})
      combs_.emplace_back(length + spread, room, damping);
    for (std::size_t length : {556, 441, 341, 225}) allPasses_.emplace_back(length + spread);
  }
  double Step(double x) {
    double y = 0;
    for (Comb& comb : combs_) y += comb.Step(x);
    for (AllPass& allPass : allPasses_) y = allPass.Step(y);
    return y;
  }

 private:
  std::vector<Comb> combs_;
  std::vector<AllPass> allPasses_;
};

}  // namespace

void AddReverb(Buffer& buffer, double room, double damping, double wet, bool looped) {
  constexpr double kInputGain = 0.015;
  RoomChannel leftRoom(0, room, damping), rightRoom(23, room, damping);
  const int passes = looped ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < buffer.Frames(); ++i) {
      const double in = (buffer.left[i] + buffer.right[i]) * kInputGain;
      const double l = leftRoom.Step(in), r = rightRoom.Step(in);
      // On the first of two passes the room only fills its delay lines and the buffer stays dry,
      // so the second pass hears the same input again.
      if (pass + 1 < passes) continue;
      buffer.left[i] += static_cast<float>(l * wet);
      buffer.right[i] += static_cast<float>(r * wet);
    }
  }
}

void FadeOut(Buffer& buffer, double seconds) {
  const std::size_t frames = std::min(FramesOf(seconds), buffer.Frames());
  for (std::size_t i = 0; i < frames; ++i) {
    const auto gain = static_cast<float>(RaisedCosine(i, frames));
    buffer.left[buffer.Frames() - 1 - i] *= gain;
    buffer.right[buffer.Frames() - 1 - i] *= gain;
  }
}

// Both channels share one scale, which keeps the stereo balance. A peakDb of 0 gives a peak of 1
// and -6 about 0.5; a silent buffer is left alone, as there is no peak to divide by.
void Normalise(Buffer& buffer, double peakDb) {
  float peak = 0;
  for (const auto* channel : {&buffer.left, &buffer.right})
    for (float sample : *channel) peak = std::max(peak, std::abs(sample));
  if (peak == 0) return;
  const float scale = static_cast<float>(std::pow(10.0, peakDb / 20) / peak);
  for (auto* channel : {&buffer.left, &buffer.right})
    for (float& sample : *channel) sample *= scale;
}

}  // namespace tarn::synth
