/*
 * Composes the game's short sounds from the voices in dsp.h. Each function sizes a buffer, mixes
 * its voices in, adds reverb and, for the one-shots, fades the end; the tick is folded into a loop
 * instead. Noise comes from a fixed seed in each function, so a sound is the same on every call,
 * but adding or moving a noisy voice changes those after it.
 */
#include "effects.h"

#include <cmath>

namespace tarn::synth {

Buffer RenderTap() {
  Buffer out(0.3);
  Rng rng(11);
  const Partial bar[] = {{1, 1, 0.03}, {2.32, 0.4, 0.012}, {4.1, 0.15, 0.006}};
  AddStruck(out, 0.001, 820, bar, 1.0, 0);
  AddNoiseBurst(out, 0.001, 3000, 1.0, 0.0025, 0.8, 0, rng);
  AddReverb(out, 0.5, 0.6, 0.12, false);
  FadeOut(out, 0.05);
  return out;
}

Buffer RenderCapture() {
  Buffer out(1.6);
  Rng rng(12);
  AddDrum(out, 0, 105, 0.9, 0, rng);
  AddNoiseBurst(out, 0, 1500, 1.2, 0.012, 0.9, 0, rng);
  AddMarimba(out, 0.03, NoteHz(79), 0.55, -0.25);  // G5
  AddMarimba(out, 0.13, NoteHz(74), 0.6, 0.25);    // D5
  AddReverb(out, 0.72, 0.45, 0.28, false);
  FadeOut(out, 0.4);
  return out;
}

Buffer RenderGameOver() {
  Buffer out(3.6);
  // C major climbing to a held chord with a bell on top.
  const int arpeggio[] = {60, 64, 67, 72, 76};
  for (int i = 0; i < 5; ++i) {
    const double at = 0.11 * i, pan = -0.5 + 0.25 * i;
    AddPluck(out, at, NoteHz(arpeggio[i]), 0.45, pan, 1.2);
    AddMarimba(out, at, NoteHz(arpeggio[i]), 0.3, pan);
  }
  // The pan follows the pitch, from -0.8 for note 60 to 0.8 for note 76.
  for (int midi : {60, 67, 72, 76}) AddPluck(out, 0.62, NoteHz(midi), 0.28, 0.1 * (midi - 68), 1.6);
  AddBell(out, 0.62, NoteHz(84), 0.22, 0.3);
  AddPad(out, 0.5, 1.2, NoteHz(48), 0.25, 0);
  AddPad(out, 0.5, 1.2, NoteHz(55), 0.16, 0);
  AddReverb(out, 0.8, 0.4, 0.35, false);
  FadeOut(out, 1.2);
  return out;
}

Buffer RenderCheer() {
  Buffer out(3.6);
  Rng rng(14);
  // Applause: many small claps, their density swelling quickly and dying away.
  for (int i = 0; i < 420; ++i) {
    // The power crowds the claps towards the start: a draw of 0.5 lands at about 0.86 s, not 1.3.
    const double at = 2.6 * std::pow(rng.Uniform(), 1.6);
    const double crowd = std::min(1.0, at / 0.25) * (1 - at / 2.7);
    // Drops a clap with a chance of 1 - crowd, which thins out the first quarter second and the
    // end.
    if (rng.Uniform() > crowd) continue;
    AddNoiseBurst(out, at, 900 + 1500 * rng.Uniform(), 1.4, 0.005 + 0.007 * rng.Uniform(),
                  0.35 + 0.4 * rng.Uniform(), 1.6 * rng.Uniform() - 0.8, rng);
  }
  // A pentatonic run of bells climbing over the crowd.
  const int run[] = {72, 74, 76, 79, 81, 84, 86, 88};
  for (int i = 0; i < 8; ++i) AddBell(out, 0.08 + 0.07 * i, NoteHz(run[i]), 0.16, -0.6 + 0.17 * i);
  AddBell(out, 0.72, NoteHz(91), 0.14, 0.2);
  AddReverb(out, 0.78, 0.35, 0.3, false);
  FadeOut(out, 1.0);
  return out;
}

Buffer RenderTick() {
  constexpr double kSeconds = 1.0;
  // The extra half second catches the tock's tail, which the fold then lays over the start.
  Buffer out(kSeconds + 0.5);
  Rng rng(15);
  // The tick is higher and brighter than the tock, as on a clock.
  const Partial tick[] = {{1, 1, 0.012}, {1.52, 0.5, 0.008}};
  const Partial tock[] = {{1, 1, 0.016}, {1.47, 0.45, 0.01}};
  AddStruck(out, 0, 2100, tick, 0.5, 0);
  AddNoiseBurst(out, 0, 3400, 2.0, 0.003, 0.9, 0, rng);
  AddStruck(out, kSeconds / 2, 1450, tock, 0.5, 0);
  AddNoiseBurst(out, kSeconds / 2, 2300, 2.0, 0.004, 0.8, 0, rng);
  // Folding comes before the reverb, which needs exactly one period to run round. There is no
  // fade, since the end has to lead into the start.
  FoldIntoLoop(out, static_cast<std::size_t>(kSeconds * kRate));
  AddReverb(out, 0.45, 0.6, 0.1, true);
  return out;
}

}  // namespace tarn::synth
