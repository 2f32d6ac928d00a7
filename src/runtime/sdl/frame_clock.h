// When the desktop loop runs its next frame. Frames come at the display's pace while something
// moves, while the engine asks for them, and for a moment after input; otherwise the loop
// sleeps until the engine's next due timer, or until an event wakes it.
#pragma once

#include <limits>

namespace tarn::sdl {

struct FrameClock {
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  double interval = 1.0 / 60;  // the shortest time between the starts of two frames
  double inputGrace = 0.25;    // frames keep coming this long after input
  double maxStep = 0.1;        // longer gaps are crossed by a frame of their own first
  double lastFrame = -kNever;  // wall-clock seconds of the last frame's start
  double paceFrom = -kNever;   // where the next paced frame counts its interval from
  double lastInput = -kNever;

  // A frame starts at `now`, due at `due`. Where the display does not pace the presents, a frame
  // that starts a little late still keeps the frames after it on their 1/60 s grid, or the
  // wake-ups' lateness would add up to fewer frames a second than the display shows.
  void Started(double now, double due);
  double Paced() const { return paceFrom + interval; }

  // The wall-clock time of the next frame; kNever when only an event can bring it.
  // engineTime and engineDue are the engine's unscaled time at the last frame and of its next
  // due timer (infinite when none is).
  double NextFrame(bool needsFrameSoon, bool paused, double engineTime, double engineDue) const;

  // Splits the time since the last frame: a quiet frame that crosses a long idle gap, so that
  // what the next frame starts (a tween on a tap) begins with an ordinary frame time.
  struct Steps {
    double gap = 0;    // 0: no quiet frame
    double frame = 0;  // the delta of the frame with the input
  };
  Steps Split(double now) const;
};

}  // namespace tarn::sdl
