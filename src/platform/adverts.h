// The adverts SDK: initialised once with the app's id; banner, interstitial and rewarded-video
// objects that load with a request, report what happens to them through their events, and are
// drawn over the game by the SDK itself.
//
// Everything here runs on the main thread, events included. A load never blocks: an advert is
// either loaded (and can be shown) or not, and a load ends in OnAdLoaded or OnAdFailedToLoad.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace tarn {

// One advert request. Test devices are served test adverts only.
struct AdRequest {
  // The marker that stands for every emulator or simulator.
  static constexpr std::string_view kTestDeviceSimulator = "SIMULATOR";

  std::vector<std::string> testDevices;

  AdRequest& AddTestDevice(std::string_view deviceId) {
    testDevices.emplace_back(deviceId);
    return *this;
  }
};

// The standard banner: a strip across the bottom or the top of the screen.
enum class AdSize { Banner };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct Reward {
  std::string type;
  double amount = 0;
};

// What every advert reports: its load answered, and the player opening, closing or leaving for
// the advertiser.
struct AdEvents {
  std::vector<Callback<>> OnAdLoaded;
  std::vector<Callback<const std::string&>> OnAdFailedToLoad;  // the SDK's message
  std::vector<Callback<>> OnAdOpening;
  std::vector<Callback<>> OnAdClosed;
  std::vector<Callback<>> OnAdLeavingApplication;
};

// A banner is shown as soon as it has loaded, unless it was hidden; hidden, it stays loaded.
class BannerView : public AdEvents {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Removes the banner for good; the object does nothing afterwards.
  virtual void Destroy() = 0;
};

// A full-screen advert; showing one uses it up (it must be loaded again to be shown again).
class InterstitialAd : public AdEvents {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // Does nothing unless loaded.
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

// The SDK's one rewarded-video object: a full-screen video that earns a reward when watched to
// its end (OnAdRewarded, then OnAdClosed when the player closes it).
class RewardBasedVideoAd : public AdEvents {
 public:
  virtual ~RewardBasedVideoAd() = default;
  virtual void LoadAd(const AdRequest& request, std::string_view adUnitId) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;

  std::vector<Callback<>> OnAdStarted;
  std::vector<Callback<const Reward&>> OnAdRewarded;
};

class Adverts {
 public:
  virtual ~Adverts() = default;
  virtual void Initialize(std::string_view appId) = 0;
  virtual std::unique_ptr<BannerView> CreateBannerView(std::string_view adUnitId, AdSize size,
                                                       AdPosition position) = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitialAd(std::string_view adUnitId) = 0;
  virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

// The process's adverts SDK: the installed one, else one with default settings made on first use.
Adverts& AdvertsService();
void InstallAdverts(Adverts* adverts);

}  // namespace tarn
