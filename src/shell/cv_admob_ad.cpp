/*
 * Loads, shows and destroys adverts through the adverts SDK, keeping the advert objects in static
 * fields. Awake initialises the SDK before Start asks for the first interstitial, while the bottom
 * banner waits for ShowBannerBottom. Interstitials work by polling: IsIntReady reports whether one
 * is loaded and, if not, sends a request that a later call can use. Rewarded videos work by
 * events: InitVideo hooks up the handlers, the reward event sets a flag, and the close event reads
 * it to decide whether to run the callback.
 */
#include "shell/cv_admob_ad.h"

#include <sstream>

#include "profile/util.h"

namespace tarn {

std::vector<std::string> CV_AdMobAd::TestDevices() {
  return {std::string(AdRequest::kTestDeviceSimulator),
          std::string(ReleaseSettings::AdvertTestDeviceId)};
}

// The fallback object is built at most once and stays owned by the local static; the shared
// reference only points at it.
CV_AdMobAd& CV_AdMobAd::Instance() {
  static std::unique_ptr<CV_AdMobAd> made;
  if (!_CorvaleAdMobAd) {
    if (!made) made = std::make_unique<CV_AdMobAd>();
    _CorvaleAdMobAd = made.get();
  }
  return *_CorvaleAdMobAd;
}

void CV_AdMobAd::Awake() {
  DontDestroyOnLoad(gameObject());
  // An instance that is already registered keeps its place.
  if (!_CorvaleAdMobAd) _CorvaleAdMobAd = this;
  AdvertsService().Initialize(App_ID);
}

void CV_AdMobAd::OnDisable() {
  // The loop holds the addresses of the static pointers, so the reset empties the shared fields
  // themselves. That lets the next ShowBannerBottom build a new banner.
  for (auto* banner : {&bannerViewTop, &bannerViewBottom}) {
    if (!*banner) continue;
    (*banner)->Destroy();
    banner->reset();
  }
  if (interstitial) {
    interstitial->Destroy();
    // From here IsIntReady returns false and LoadInt does nothing until InitInterstitial runs
    // again.
    interstitial.reset();
  }
}

void CV_AdMobAd::Init() {
  Util::Log("[CorvaleAdMobAd] + Initialize");
  InitInterstitial();
}

AdRequest CV_AdMobAd::GetAdRequest() const {
  AdRequest request;
  for (const std::string& device : TestDevices()) request.AddTestDevice(device);
  return request;
}

void CV_AdMobAd::InitInterstitial() {
  interstitial = AdvertsService().CreateInterstitialAd(InterstitialAdUnitId);
  interstitial->LoadAd(GetAdRequest());
}

void CV_AdMobAd::LoadInt() {
  Util::Log("[CorvaleAdMobAd] + LoadInterstitia");
  if (interstitial) interstitial->LoadAd(GetAdRequest());
}

// This query has a side effect: when an interstitial exists but is not loaded, it starts a load.
// The answer is still false for this call, because only a later call can see the result.
bool CV_AdMobAd::IsIntReady() {
  if (!interstitial) return false;
  Util::Log("[CorvaleAdMobAd] + IsInterstitialReady");
  if (interstitial->IsLoaded()) {
    Util::Log("Interstitial_1 is Ready");
    return true;
  }
  Util::Log("Interstitial_1 is not Ready");
  LoadInt();
  return false;
}

// Checks for itself, so calling it with nothing loaded only logs. It asks for no replacement; that
// is left to a later IsIntReady or LoadInt.
void CV_AdMobAd::ShowInt() {
  Util::Log("[CorvaleAdMobAd] + ShowInterstitial");
  if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

void CV_AdMobAd::InitBannerBottom() {
  bannerViewBottom =
      AdvertsService().CreateBannerView(BannerBottomAdUnitId, AdSize::Banner, AdPosition::Bottom);
  bannerViewBottom->LoadAd(GetAdRequest());
}

void CV_AdMobAd::InitBannerTop() {
  bannerViewTop =
      AdvertsService().CreateBannerView(BannerTopAdUnitId, AdSize::Banner, AdPosition::TopRight);
  bannerViewTop->LoadAd(GetAdRequest());
}

// The first call creates the banner and requests its advert; later calls show the same object
// again, since HideBannerBottom keeps it.
void CV_AdMobAd::ShowBannerBottom() {
  Util::Log("[CorvaleAdMobAd] + ShowBanner");
  if (bannerViewBottom)
    bannerViewBottom->Show();
  else
    InitBannerBottom();
}

void CV_AdMobAd::HideBannerBottom() {
  Util::Log("[CorvaleAdMobAd] + HideBanner");
  if (bannerViewBottom) bannerViewBottom->Hide();
}

// Call it once per instance, because each call appends another set of handlers and every event
// would then be handled twice. The video object belongs to the SDK, so OnDisable does not destroy
// it.
void CV_AdMobAd::InitVideo() {
  rewardBasedVideo = &AdvertsService().RewardBasedVideo();
  RewardBasedVideoAd& video = *rewardBasedVideo;
  video.OnAdLoaded.emplace_back(this, &CV_AdMobAd::HandleRewardBasedVideoLoaded);
  video.OnAdFailedToLoad.emplace_back(this, &CV_AdMobAd::HandleRewardBasedVideoFailedToLoad);
  video.OnAdOpening.emplace_back(this, &CV_AdMobAd::HandleRewardBasedVideoOpened);
  video.OnAdStarted.emplace_back(this, &CV_AdMobAd::HandleRewardBasedVideoStarted);
  video.OnAdRewarded.emplace_back(this, &CV_AdMobAd::HandleRewardBasedVideoRewarded);
  video.OnAdClosed.emplace_back(this, &CV_AdMobAd::HandleRewardBasedVideoClosed);
  video.OnAdLeavingApplication.emplace_back(this,
                                            &CV_AdMobAd::HandleRewardBasedVideoLeftApplication);
  // The request goes out last, so that its loaded or failed event finds the handlers in place.
  video.LoadAd(GetAdRequest(), RewardVideoAdUnitId);
}

bool CV_AdMobAd::IsV4VCReady() const {
  Util::Log("[CorvaleAdMobAd] + IsV4VCReady");
  return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void CV_AdMobAd::HandleRewardBasedVideoLoaded() {
  Util::Log("HandleRewardBasedVideoLoaded event received");
}

void CV_AdMobAd::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  Util::Log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void CV_AdMobAd::HandleRewardBasedVideoOpened() {
  Util::Log("HandleRewardBasedVideoOpened event received");
}

void CV_AdMobAd::HandleRewardBasedVideoStarted() {
  Util::Log("HandleRewardBasedVideoStarted event received");
}

void CV_AdMobAd::HandleRewardBasedVideoRewarded(const Reward& reward) {
  Util::Log("[CorvaleAdMobAd] + HandleRewardBasedVideoRewarded");
  std::ostringstream amount;
  amount << reward.amount;
  Util::Log("User rewarded with: " + amount.str() + " " + reward.type);
  // Only recorded here; the callback waits until the video has closed.
  isVideoCompleted = true;
}

void CV_AdMobAd::HandleRewardBasedVideoClosed() {
  Util::Log("[CorvaleAdMobAd] + HandleRewardBasedVideoClosed");
  // A video closed before any reward makes no call at all: the callback never receives false.
  if (_Callback && isVideoCompleted) _Callback(true);
}

void CV_AdMobAd::HandleRewardBasedVideoLeftApplication() {
  Util::Log("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace tarn
