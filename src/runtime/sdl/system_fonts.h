// The system's sans-serif font files, found through fontconfig.
#pragma once

#include <string>

namespace tarn::sdl {

struct FontFiles {
  std::string regular;
  std::string bold;
  bool boldIsRegular = false;  // no bold face: the regular one is emboldened instead
};

// Prefers DejaVu Sans, then Noto Sans, then the system's sans-serif choice. False, with the reason,
// when fontconfig knows no usable font.
bool FindSystemFonts(FontFiles& files, std::string& why);

}  // namespace tarn::sdl
