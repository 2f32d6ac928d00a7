// The background tracks: calm tunes in the old pastoral manner, each exactly a whole number of
// bars long so that it loops without a seam.
#pragma once

#include "dsp.h"

namespace tarn::synth {

Buffer RenderTrack0();  // D major, 4/4: a plucked-string tune over a drone, bass and hand drum
Buffer RenderTrack1();  // A minor, 3/4: a wooden flute over harp arpeggios and soft chords

}  // namespace tarn::synth
