// The short clips: what a tap, a capture, the end of a game, the podium and the turn timer sound
// like.
#pragma once

#include "dsp.h"

namespace tarn::synth {

Buffer RenderTap();       // a light wooden knock, for every button and every board tap
Buffer RenderCapture();   // a thump and two falling wooden notes
Buffer RenderGameOver();  // a rising arpeggio settling on a ringing chord
Buffer RenderCheer();     // a burst of applause with a run of bells over it
Buffer RenderTick();      // one second of tick-tock that loops seamlessly

}  // namespace tarn::synth
