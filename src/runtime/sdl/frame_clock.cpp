/*
 * Works out when the next frame is due and how much time it covers, from the times Started
 * records. Split measures from lastFrame, so it has to run before Started overwrites it.
 */
#include "runtime/sdl/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace tarn::sdl {

double FrameClock::NextFrame(bool needsFrameSoon, bool paused, double engineTime,
                             double engineDue) const {
  const double paced = Paced();
  if (paused) return kNever;  // nothing advances; input and wakes still bring frames
  if (needsFrameSoon || lastInput + inputGrace > lastFrame) return paced;
  if (!std::isfinite(engineDue)) return kNever;
  // Converts engine time to wall-clock time: with lastFrame 10, engineTime 4 and engineDue 4.5,
  // the frame comes at 10.5, but never sooner than the pace allows.
  return std::max(paced, lastFrame + (engineDue - engineTime));
}

void FrameClock::Started(double now, double due) {
  lastFrame = now;
  // At 1/60 s, a frame due at 1.000 that starts at 1.005 counts from 1.000; one starting at 1.010
  // counts from 1.010.
  paceFrom = now >= due && now - due < interval / 2 ? due : now;
}

FrameClock::Steps FrameClock::Split(double now) const {
  if (!std::isfinite(lastFrame)) return {0, interval};
  const double delta = std::max(0.0, now - lastFrame);
  if (delta <= maxStep) return {0, delta};
  // A gap of 0.5 s becomes about 0.483 and 0.017.
  return {delta - interval, interval};
}

}  // namespace tarn::sdl
