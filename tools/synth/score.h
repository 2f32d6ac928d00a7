// A compact way to write tunes: "A4:1 B4:0.5 | r:2" is A4 for a beat, B4 for half a beat, then a
// rest of two beats; "|" marks bars for the reader and is skipped.
#pragma once

#include <string_view>
#include <vector>

namespace tarn::synth {

struct Note {
  double beat;   // from the start of the tune
  double beats;  // how long it is held
  int midi;
};

struct Tune {
  std::vector<Note> notes;
  double beats = 0;  // the whole length, rests included
};

// Note names with an octave number ("C4" is middle C, "F#5", "Bb3"). A malformed score is a
// mistake in this program, so it stops the build loudly.
Tune ParseTune(std::string_view text);
// Space-separated note names sounding together.
std::vector<int> ParseChord(std::string_view text);

}  // namespace tarn::synth
