#include "music.h"

#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "score.h"

namespace tarn::synth {
namespace {

// Room past the loop's end for the last notes to ring out before they are folded onto the start.
constexpr double kTailSeconds = 8;

struct Tempo {
  double bpm;
  double Seconds(double beats) const { return beats * 60 / bpm; }
};

// A player is never exactly on the beat nor exactly as loud twice.
struct Touch {
  Rng rng;
  double Time(double seconds) { return std::max(0.0, seconds + 0.008 * rng.Bipolar()); }
  double Gain(double gain) { return gain * (1 + 0.1 * rng.Bipolar()); }
};

struct Chord {
  int bass;
  std::vector<int> tones;
};

std::vector<Chord> ParseChords(std::initializer_list<std::string_view> bars) {
  std::vector<Chord> chords;
  for (std::string_view bar : bars) {
    std::vector<int> notes = ParseChord(bar);
    chords.push_back({notes.front(), {notes.begin() + 1, notes.end()}});
  }
  return chords;
}

// The tune and its chords must fill the same bars, or the loop would not close on the downbeat.
void CheckBars(const Tune& melody, const std::vector<Chord>& chords, int beatsPerBar) {
  if (melody.beats != static_cast<double>(chords.size() * beatsPerBar))
    throw std::logic_error("the tune and its chords differ in length");
}

// Renders with room for the tails, then folds them onto the start and lets the room ring across
// the seam.
Buffer FinishLoop(Buffer out, double seconds, double wet) {
  FoldIntoLoop(out, static_cast<std::size_t>(std::lround(seconds * kRate)));
  AddReverb(out, 0.84, 0.4, wet, true);
  return out;
}

}  // namespace

Buffer RenderTrack0() {
  const Tempo tempo{80};
  constexpr int kBeatsPerBar = 4;
  const Tune melody = ParseTune(
      "A4:1 B4:0.5 D5:0.5 E5:1 D5:1 | B4:1.5 A4:0.5 B4:2 | D5:1 E5:0.5 F#5:0.5 A5:1 F#5:1 |"
      " E5:3 r:1 |"
      "A4:1 B4:0.5 D5:0.5 E5:1 D5:1 | B4:1.5 A4:0.5 F#4:2 | A4:1 B4:0.5 A4:0.5 F#4:1 E4:1 |"
      " D4:3 r:1 |"
      "F#5:1.5 E5:0.5 D5:1 E5:1 | F#5:1 A5:1 B5:2 | A5:1 F#5:0.5 E5:0.5 D5:1 B4:1 | A4:3 r:1 |"
      "A4:1 B4:0.5 D5:0.5 E5:1 F#5:1 | E5:1 D5:0.5 B4:0.5 A4:2 | B4:1 A4:0.5 F#4:0.5 E4:1 F#4:1 |"
      " D4:4");
  const std::vector<Chord> chords =
      ParseChords({"D2 A3 D4 F#4", "G2 B3 D4 G4", "D2 A3 D4 F#4", "A1 A3 C#4 E4",  //
                   "D2 A3 D4 F#4", "G2 B3 D4 G4", "B1 B3 D4 F#4", "D2 A3 D4 F#4",  //
                   "B1 B3 D4 F#4", "G2 B3 D4 G4", "D2 A3 D4 F#4", "A1 A3 C#4 E4",  //
                   "D2 A3 D4 F#4", "G2 B3 D4 G4", "A1 A3 C#4 E4", "D2 A3 D4 F#4"});
  CheckBars(melody, chords, kBeatsPerBar);
  const double seconds = tempo.Seconds(melody.beats);
  Buffer out(seconds + kTailSeconds);
  Touch touch{Rng(100)};

  // Each melody note is damped a little after the next one sounds, so the line stays clear.
  for (const Note& note : melody.notes)
    AddPluck(out, touch.Time(tempo.Seconds(note.beat)), NoteHz(note.midi), touch.Gain(0.5), 0.1,
             0.9, tempo.Seconds(note.beats) + 0.3);
  for (std::size_t bar = 0; bar < chords.size(); ++bar) {
    const Chord& chord = chords[bar];
    const double beat = static_cast<double>(bar * kBeatsPerBar);
    // A drone of the chord, the bass on one and three, a quiet broken chord between.
    for (std::size_t i = 0; i < chord.tones.size(); ++i)
      AddPad(out, tempo.Seconds(beat), tempo.Seconds(kBeatsPerBar), NoteHz(chord.tones[i] - 12),
             0.075, -0.4 + 0.4 * static_cast<double>(i));
    const double bassHeld = tempo.Seconds(2) + 0.2;
    AddPluck(out, touch.Time(tempo.Seconds(beat)), NoteHz(chord.bass), touch.Gain(0.4), -0.1, 0.8,
             bassHeld);
    AddPluck(out, touch.Time(tempo.Seconds(beat + 2)), NoteHz(chord.bass + 7), touch.Gain(0.3),
             -0.1, 0.8, bassHeld);
    constexpr int kPattern[] = {0, 1, 2, 1};
    for (int step = 0; step < 4; ++step)
      AddPluck(out, touch.Time(tempo.Seconds(beat + 0.5 + step)),
               NoteHz(chord.tones[kPattern[step]]), touch.Gain(0.15), -0.35, 0.6);
    // The hand drum: a deep stroke on one, light finger strokes after two and on four.
    AddDrum(out, touch.Time(tempo.Seconds(beat)), 82, touch.Gain(0.3), 0, touch.rng);
    for (double stroke : {1.5, 3.0, 3.5})
      AddNoiseBurst(out, touch.Time(tempo.Seconds(beat + stroke)), 2600, 1.5, 0.018,
                    touch.Gain(0.16), 0.3, touch.rng);
  }
  return FinishLoop(std::move(out), seconds, 0.22);
}

Buffer RenderTrack1() {
  const Tempo tempo{72};
  constexpr int kBeatsPerBar = 3;
  const Tune melody = ParseTune(
      "E5:2 D5:0.5 C5:0.5 | A4:2 C5:1 | D5:1.5 E5:0.5 G5:1 | D5:3 |"
      "E5:2 G5:1 | A5:2 G5:0.5 E5:0.5 | D5:1.5 C5:0.5 D5:1 | E5:3 |"
      "C5:1 D5:1 E5:1 | G5:2 E5:1 | D5:1.5 E5:0.5 D5:1 | C5:1 A4:2 |"
      "A4:1 C5:1 D5:1 | E5:1.5 D5:0.5 C5:1 | B4:1 D5:1 E5:1 | A4:2 r:1");
  const std::vector<Chord> chords =
      ParseChords({"A1 A2 E3 A3 C4", "F1 F2 C3 F3 A3", "C2 C3 G3 C4 E4", "G1 G2 D3 G3 B3",  //
                   "A1 A2 E3 A3 C4", "F1 F2 C3 F3 A3", "G1 G2 D3 G3 B3", "A1 A2 E3 A3 C4",  //
                   "F1 F2 C3 F3 A3", "C2 C3 G3 C4 E4", "G1 G2 D3 G3 B3", "A1 A2 E3 A3 C4",  //
                   "F1 F2 C3 F3 A3", "G1 G2 D3 G3 B3", "E2 E3 B3 E4 G4", "A1 A2 E3 A3 C4"});
  CheckBars(melody, chords, kBeatsPerBar);
  const double seconds = tempo.Seconds(melody.beats);
  Buffer out(seconds + kTailSeconds);
  Touch touch{Rng(200)};

  for (const Note& note : melody.notes) {
    // Notes are held a little short of their value, so the flute breathes between them.
    const double held = tempo.Seconds(note.beats) - 0.06;
    AddFlute(out, touch.Time(tempo.Seconds(note.beat)), held, NoteHz(note.midi), touch.Gain(0.2),
             0.05, touch.rng);
  }
  for (std::size_t bar = 0; bar < chords.size(); ++bar) {
    const Chord& chord = chords[bar];
    const double beat = static_cast<double>(bar * kBeatsPerBar);
    // Harp: the chord broken up and down in quavers, over a low string on the downbeat.
    constexpr int kPattern[] = {0, 1, 2, 3, 2, 1};
    for (int step = 0; step < 6; ++step)
      AddPluck(out, touch.Time(tempo.Seconds(beat + 0.5 * step)),
               NoteHz(chord.tones[kPattern[step]]), touch.Gain(step == 0 ? 0.24 : 0.19),
               step % 2 ? 0.35 : -0.35, 0.7);
    AddPluck(out, touch.Time(tempo.Seconds(beat)), NoteHz(chord.bass + 12), touch.Gain(0.3), 0,
             1.0);
    for (std::size_t i = 1; i < chord.tones.size(); ++i)
      AddPad(out, tempo.Seconds(beat), tempo.Seconds(kBeatsPerBar), NoteHz(chord.tones[i]), 0.05,
             -0.5 + 0.5 * static_cast<double>(i - 1));
  }
  return FinishLoop(std::move(out), seconds, 0.32);
}

}  // namespace tarn::synth
