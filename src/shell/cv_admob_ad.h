// The one way the game shows adverts: the bottom banner, interstitials at fixed moments and
// rewarded videos, over the adverts SDK. All advert state is process-wide, so the shared instance
// and the component on "AdMobAndroidManager" act on the same banners and interstitial.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adverts.h"
#include "platform/engine.h"
#include "shell/release_settings.h"

namespace tarn {

class CV_AdMobAd : public Component {
 public:
  static constexpr std::string_view App_ID = ReleaseSettings::AdvertAppId;
  static constexpr std::string_view BannerTopAdUnitId = ReleaseSettings::BannerAdUnitId;
  static constexpr std::string_view BannerBottomAdUnitId = ReleaseSettings::BannerAdUnitId;
  static constexpr std::string_view InterstitialAdUnitId = ReleaseSettings::InterstitialAdUnitId;
  static constexpr std::string_view RewardVideoAdUnitId = ReleaseSettings::RewardVideoAdUnitId;
  // Added to every request: the SDK's emulator marker and the test phone.
  static std::vector<std::string> TestDevices();

  static inline std::unique_ptr<BannerView> bannerViewTop;
  static inline std::unique_ptr<BannerView> bannerViewBottom;
  static inline std::unique_ptr<InterstitialAd> interstitial;
  static inline RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the SDK's own object
  static inline std::function<void(bool)> _Callback;
  static inline Ref<CV_AdMobAd> _CorvaleAdMobAd;

  bool isVideoCompleted = false;

  // The shared instance: the component on "AdMobAndroidManager", or one made here when there is
  // none (it acts on the same process-wide state).
  static CV_AdMobAd& Instance();

  // Survives scene loads; initialises the SDK.
  void Awake() override;
  void Start() override { Init(); }
  // Destroys the banners and the interstitial (a destroyed advert object is forgotten).
  void OnDisable() override;

  void Init();
  AdRequest GetAdRequest() const;
  void InitInterstitial();
  void LoadInt();
  // Whether an interstitial is loaded; asks for a new one when it is not.
  bool IsIntReady();
  void RefreshInt() { IsIntReady(); }
  void ShowInt();
  // The fixed moments' rule: show a loaded interstitial, else ask for a new one.
  void ShowIntOrRefresh() {
    if (IsIntReady())
      ShowInt();
    else
      RefreshInt();
  }

  void InitBannerBottom();
  void InitBannerTop();
  void ShowBannerBottom();
  void HideBannerBottom();

  void InitVideo();
  bool IsV4VCReady() const;
  void RefreshV4VC() { IsV4VCReady(); }
  // Rewarded videos are not offered in this game: both do nothing.
  void LoadV4VC() {}
  void ShowV4VC(std::function<void(bool)> /*callback*/) {}

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const Reward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();
};

}  // namespace tarn
