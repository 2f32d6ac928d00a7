// Building blocks of the synthesiser: a stereo buffer, a seeded noise source, a filter, the
// voices the clips are made of, and a reverb.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarn::synth {

constexpr int kRate = 44100;

struct Buffer {
  explicit Buffer(double seconds);
  std::size_t Frames() const { return left.size(); }
  // Mixes a mono sound in from `start` seconds at a constant-power pan position (-1 left .. 1
  // right); whatever falls past the end is dropped.
  void Mix(double start, std::span<const float> mono, double pan);

  std::vector<float> left;
  std::vector<float> right;
};

// splitmix64: the same numbers on every build, unlike the standard distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  double Uniform();                               // [0, 1)
  double Bipolar() { return 2 * Uniform() - 1; }  // [-1, 1)

 private:
  std::uint64_t state_;
};

// One second-order section (the usual cookbook shapes), for shaping noise.
class Biquad {
 public:
  static Biquad LowPass(double hz, double q);
  static Biquad BandPass(double hz, double q);
  static Biquad HighPass(double hz, double q);
  double Step(double x);

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double NoteHz(int midi);

// One partial of a struck tone: frequency ratio to the fundamental, level, decay time constant.
struct Partial {
  double ratio;
  double level;
  double decay;
};

constexpr double kLetRing = 1e9;

// A struck or plucked tone: partials falling away exponentially after a short soft attack,
// damped by the player after `held` seconds. Partials that would fold over the Nyquist frequency
// are left out.
void AddStruck(Buffer& out, double start, double hz, std::span<const Partial> partials, double gain,
               double pan, double held = kLetRing);
// A plucked string: bright at first, the upper partials dying sooner than the low ones; `ring`
// stretches or shortens how long it sounds.
void AddPluck(Buffer& out, double start, double hz, double gain, double pan, double ring = 1.0,
              double held = kLetRing);
// A wooden bar (a soft mallet tone with its fourth and tenth partials).
void AddMarimba(Buffer& out, double start, double hz, double gain, double pan);
// A small bell: inharmonic partials with a long shimmer.
void AddBell(Buffer& out, double start, double hz, double gain, double pan);
// A breathy wooden flute with delayed vibrato, held for `seconds`.
void AddFlute(Buffer& out, double start, double seconds, double hz, double gain, double pan,
              Rng& rng);
// A slow, soft sustained tone for chords and drones, held for `seconds` plus its release.
void AddPad(Buffer& out, double start, double seconds, double hz, double gain, double pan);
// A hand drum stroke: a low body whose pitch settles, and a little skin noise.
void AddDrum(Buffer& out, double start, double hz, double gain, double pan, Rng& rng);
// A burst of band-limited noise with an exponential decay (clicks, claps, finger strokes).
void AddNoiseBurst(Buffer& out, double start, double hz, double q, double decay, double gain,
                   double pan, Rng& rng);

// Folds everything past `frames` back onto the start, so the buffer becomes one period of a loop
// in which the tails of the last notes sound over the first ones.
void FoldIntoLoop(Buffer& buffer, std::size_t frames);

// A small stereo room (parallel damped combs into series all-passes). Looped material is run
// through twice so that the start already carries the tail of the end.
void AddReverb(Buffer& buffer, double room, double damping, double wet, bool looped);

// Lets a one-shot die away over its last `seconds` so that it ends in silence.
void FadeOut(Buffer& buffer, double seconds);

// Scales the buffer so that its highest sample sits at `peakDb` below full scale.
void Normalise(Buffer& buffer, double peakDb);

}  // namespace tarn::synth
