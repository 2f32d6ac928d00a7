#include "platform/adverts.h"
#include "runtime/ads/house_ads.h"

namespace tarn {
namespace {

Adverts* installed = nullptr;

}  // namespace

Adverts& AdvertsService() {
  if (installed) return *installed;
  static ads::HouseAds fallback;
  return fallback;
}

void InstallAdverts(Adverts* adverts) {
  installed = adverts;
}

}  // namespace tarn
