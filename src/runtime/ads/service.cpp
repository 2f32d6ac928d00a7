#include <cstdlib>
#include <string>

#include "platform/adverts.h"
#include "runtime/ads/house_ads.h"
#include "runtime/engine/engine.h"

namespace tarn {
namespace {

Adverts* installed = nullptr;

// A number from the environment; the default when unset or not a number in [lo, hi].
double Setting(const char* name, double fallback, double lo, double hi) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*end != '\0' || !(value >= lo && value <= hi)) {
    engine::LogLine(std::string(name) + "=\"" + text + "\" is not a number from " +
                    std::to_string(lo) + " to " + std::to_string(hi) + "; using the default");
    return fallback;
  }
  return value;
}

}  // namespace

Adverts& AdvertsService() {
  if (installed) return *installed;
  static ads::HouseAds made([] {
    ads::HouseAdsOptions options;
    options.fillDelay = Setting("TARN_AD_FILL_DELAY", options.fillDelay, 0, 3600);
    options.fillRate = Setting("TARN_AD_FILL_RATE", options.fillRate, 0, 1);
    return options;
  }());
  return made;
}

void InstallAdverts(Adverts* adverts) {
  installed = adverts;
}

}  // namespace tarn
