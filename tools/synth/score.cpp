/*
 * Turns score text into MIDI note numbers and beat positions. Text is first cut into words, then
 * each word is read strictly: a note name or length must be consumed to its last character, or
 * std::invalid_argument is thrown naming the offending text.
 */
#include "score.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace tarn::synth {
namespace {

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t begin = text.find_first_not_of(" \n|");
    if (begin == std::string_view::npos) break;
    const std::size_t end = text.find_first_of(" \n|", begin);
    words.push_back(text.substr(begin, end - begin));
    // substr throws when its start is npos, so the last word needs its own case.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  return words;
}

[[noreturn]] void Malformed(std::string_view word) {
  throw std::invalid_argument("malformed note \"" + std::string(word) + "\"");
}

int ParseNoteName(std::string_view name) {
  constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') Malformed(name);
  int semitone = kSemitones[name[0] - 'A'];
  std::size_t at = 1;
  // The accidental shifts the semitone without wrapping, so Cb4 gives 59, the same as B3.
  if (name[at] == '#')
    ++semitone, ++at;
  else if (name[at] == 'b')
    --semitone, ++at;
  int octave = 0;
  const auto [end, error] = std::from_chars(name.data() + at, name.data() + name.size(), octave);
  if (error != std::errc() || end != name.data() + name.size()) Malformed(name);
  // C4 gives 12 * 5 + 0 = 60, and F#5 gives 12 * 6 + 6 = 78.
  return 12 * (octave + 1) + semitone;
}

double ParseBeats(std::string_view text, std::string_view word) {
  double beats = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), beats);
  if (error != std::errc() || end != text.data() + text.size() || beats <= 0) Malformed(word);
  return beats;
}

}  // namespace

Tune ParseTune(std::string_view text) {
  Tune tune;
  for (std::string_view word : Words(text)) {
    const std::size_t colon = word.find(':');
    if (colon == std::string_view::npos) Malformed(word);
    const std::string_view name = word.substr(0, colon);
    const double beats = ParseBeats(word.substr(colon + 1), word);
    // A rest adds no note but still moves the time on: in "A4:1 r:2 B4:1", B4 starts at beat 3 and
    // the tune lasts 4.
    if (name != "r") tune.notes.push_back({tune.beats, beats, ParseNoteName(name)});
    tune.beats += beats;
  }
  return tune;
}

std::vector<int> ParseChord(std::string_view text) {
  std::vector<int> notes;
  for (std::string_view word : Words(text)) notes.push_back(ParseNoteName(word));
  return notes;
}

}  // namespace tarn::synth
