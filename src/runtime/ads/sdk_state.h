// What the house-ads SDK shares with the adverts it made: its settings, the requests so far, and
// the load cycle every advert goes through.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ads/house_ads.h"

namespace tarn::ads::detail {

struct SdkState {
  HouseAdsOptions options;
  std::string appId;
  bool initialized = false;
  std::vector<RequestRecord> requests;

  // Records a request and tells whether it fills: the fill rate spread evenly, so that a rate
  // of 0.5 fills every second request and a run is repeatable.
  bool RecordRequest(RequestRecord record);
};

// One advert's loads: each is answered after the fill delay; a newer load (or Cancel) makes an
// older answer void, and nothing is answered once the loader is gone.
class Loader {
 public:
  using Done = std::function<void(bool filled, const std::string& message)>;

  Loader(std::shared_ptr<SdkState> sdk, RequestRecord::Kind kind, std::string_view adUnitId);
  void Start(const AdRequest& request, Done done);
  void Cancel() { ++serial_; }

  const std::shared_ptr<SdkState>& sdk() const { return sdk_; }

 private:
  std::shared_ptr<SdkState> sdk_;
  RequestRecord::Kind kind_;
  std::string adUnitId_;
  uint64_t serial_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Calls every handler of an event list that may change while the handlers run.
template <class... Args, class... Values>
void Fire(const std::vector<Callback<Args...>>& handlers, const Values&... values) {
  const std::vector<Callback<Args...>> copy = handlers;
  for (const auto& handler : copy) handler(values...);
}

}  // namespace tarn::ads::detail
