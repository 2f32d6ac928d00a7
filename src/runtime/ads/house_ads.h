// "House ads": the adverts SDK of this build. Its creatives are our own (assets/ads/); a request
// is answered after a fill delay, filled or not by a fill rate; nothing goes over the network and
// nothing is tracked. The adverts are drawn as objects of the engine kept across scenes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/adverts.h"

namespace tarn::ads {

struct HouseAdsOptions {
  double fillDelay = 2.0;     // seconds (unscaled) from a request to its answer
  double fillRate = 1.0;      // share of requests that fill, 0..1, spread evenly over requests
  double videoSeconds = 5.0;  // length of a rewarded video
  Reward videoReward{"coins", 50};
};

// Every request the SDK was asked for, for tests and diagnostics.
struct RequestRecord {
  enum class Kind { Banner, Interstitial, RewardedVideo };
  Kind kind = Kind::Banner;
  std::string adUnitId;
  std::vector<std::string> testDevices;
};

namespace detail {
struct SdkState;
}

class HouseAds final : public Adverts {
 public:
  explicit HouseAds(HouseAdsOptions options = {});
  ~HouseAds() override;

  void Initialize(std::string_view appId) override;
  std::unique_ptr<BannerView> CreateBannerView(std::string_view adUnitId, AdSize size,
                                               AdPosition position) override;
  std::unique_ptr<InterstitialAd> CreateInterstitialAd(std::string_view adUnitId) override;
  RewardBasedVideoAd& RewardBasedVideo() override;

  const std::string& appId() const;
  const std::vector<RequestRecord>& requests() const;
  int RequestCount(RequestRecord::Kind kind) const;

 private:
  std::shared_ptr<detail::SdkState> state_;
  std::unique_ptr<RewardBasedVideoAd> video_;
};

}  // namespace tarn::ads
