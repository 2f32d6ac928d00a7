/*
 * Hands out the installed advert service, or else a house one built on first use from environment
 * settings.
 */
#include "platform/adverts.h"
#include "runtime/ads/house_ads.h"
#include "runtime/engine/environment.h"

namespace tarn {
namespace {

Adverts* installed = nullptr;

}  // namespace

Adverts& AdvertsService() {
  if (installed) return *installed;
  static ads::HouseAds made([] {
    ads::HouseAdsOptions options;
    options.fillDelay = engine::EnvironmentNumber("TARN_AD_FILL_DELAY", options.fillDelay, 0, 3600);
    options.fillRate = engine::EnvironmentNumber("TARN_AD_FILL_RATE", options.fillRate, 0, 1);
    return options;
  }());
  return made;
}

void InstallAdverts(Adverts* adverts) {
  // Kept as a bare pointer, not owned; null brings the house adverts back.
  installed = adverts;
}

}  // namespace tarn
