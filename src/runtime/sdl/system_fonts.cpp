/*
 * Asks fontconfig for a regular and a bold sans-serif file and settles what to do without a real
 * bold one. FindSystemFonts runs Match twice on a configuration of its own, which it destroys
 * before judging the results.
 */
#include "runtime/sdl/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

namespace tarn::sdl {
namespace {

// The file of the best scalable match for our families at that weight, and whether it is bold.
std::string Match(FcConfig* config, int weight, bool& isBold) {
  FcPattern* pattern = FcPatternCreate();
  for (const char* family : {"DejaVu Sans", "Noto Sans", "sans-serif"})
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to precede FcFontMatch, which expects a pattern completed by the
  // user's rules and the defaults.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  if (!match) return file;
  // Points into match, so the path is copied to file before the pattern is destroyed.
  FcChar8* path = nullptr;
  FcBool scalable = FcFalse;
  int matchedWeight = FC_WEIGHT_REGULAR;
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
      FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
      access(reinterpret_cast<const char*>(path), R_OK) == 0)
    file = reinterpret_cast<const char*>(path);
  // fontconfig returns the nearest font, not necessarily the weight asked for; demibold and up
  // count as bold.
  FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
  isBold = matchedWeight >= FC_WEIGHT_DEMIBOLD;
  FcPatternDestroy(match);
  return file;
}

}  // namespace

bool FindSystemFonts(FontFiles& files, std::string& why) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    why = "fontconfig could not load its configuration";
    return false;
  }
  bool bold = false;
  files.regular = Match(config, FC_WEIGHT_REGULAR, bold);
  // Overwrites the flag from the regular match. When nothing matches, Match leaves the flag alone,
  // which is why the test below also looks for an empty name.
  files.bold = Match(config, FC_WEIGHT_BOLD, bold);
  FcConfigDestroy(config);
  if (files.regular.empty()) {
    why = "no font found through fontconfig; install fonts-dejavu-core";
    return false;
  }
  files.boldIsRegular = files.bold.empty() || !bold || files.bold == files.regular;
  if (files.boldIsRegular) files.bold = files.regular;
  return true;
}

}  // namespace tarn::sdl
