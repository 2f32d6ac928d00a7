/*
 * Implements the banner, interstitial and rewarded video adverts on top of a loader and the house
 * views. LoadAd starts a request; its answer sets the loaded flag and fires the loaded or failed
 * event. A banner then appears unless hidden, while the full-screen kinds wait for Show, which
 * uses up the load. HouseAds hands the adverts out, and they share its state for options and
 * records.
 */
#include "runtime/ads/house_ads.h"

#include <algorithm>
#include <cmath>

#include "runtime/ads/house_views.h"
#include "runtime/ads/sdk_state.h"

namespace tarn::ads {
namespace {

using detail::Fire;
using detail::Loader;
using Kind = RequestRecord::Kind;

// Visibility is worked out in one place, Refresh, from three flags; the other methods change a
// flag and call it. The view is built only when the banner first has to be seen.
class HouseBanner final : public BannerView {
 public:
  HouseBanner(std::shared_ptr<detail::SdkState> sdk, std::string_view adUnitId, AdPosition position)
      : loader_(std::move(sdk), Kind::Banner, adUnitId), position_(position) {}
  ~HouseBanner() override { RemoveView(); }

  void LoadAd(const AdRequest& request) override {
    if (destroyed_) return;
    loaded_ = false;
    // Takes the previous creative off the screen while the new request is pending.
    Refresh();
    loader_.Start(request, [this](bool filled, const std::string& message) {
      if (!filled) return Fire(OnAdFailedToLoad, message);
      // Set and drawn before the event, so a handler finds the banner loaded and, unless hidden,
      // on the screen.
      loaded_ = true;
      Refresh();
      Fire(OnAdLoaded);
    });
  }
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  // Before a fill this only clears the flag, and the banner appears when the answer comes. The
  // flag starts clear, so a banner needs no Show to appear.
  void Show() override {
    hidden_ = false;
    Refresh();
  }
  void Hide() override {
    hidden_ = true;
    Refresh();
  }
  void Destroy() override {
    destroyed_ = true;
    loader_.Cancel();
    RemoveView();
  }

 private:
  void Refresh() {
    const bool visible = loaded_ && !hidden_ && !destroyed_;
    // Nothing to hide, so no objects are made for it, as on the first LoadAd.
    if (!visible && !view_) return;
    if (!view_) view_ = MakeBannerView(position_);
    view_->SetActive(visible);
  }
  void RemoveView() {
    // Qualified because the member Destroy hides the engine's function of that name. The reset
    // makes a second call harmless, as when the destructor follows Destroy.
    if (view_) tarn::Destroy(view_.get());
    view_.reset();
  }

  Loader loader_;
  AdPosition position_;
  bool loaded_ = false, hidden_ = false, destroyed_ = false;
  Ref<GameObject> view_;
};

class HouseInterstitial final : public InterstitialAd {
 public:
  HouseInterstitial(std::shared_ptr<detail::SdkState> sdk, std::string_view adUnitId)
      : loader_(std::move(sdk), Kind::Interstitial, adUnitId) {}

  void LoadAd(const AdRequest& request) override {
    if (destroyed_) return;
    loaded_ = false;
    loader_.Start(request, [this](bool filled, const std::string& message) {
      if (!filled) return Fire(OnAdFailedToLoad, message);
      loaded_ = true;
      Fire(OnAdLoaded);
    });
  }
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  void Show() override {
    // A load that fills while the advert is still open is kept for a later Show.
    if (!IsLoaded() || view_.isOpen()) return;
    loaded_ = false;  // shown once, then it must be loaded again
    view_.Open("HouseAdInterstitial", [this] {
      // Closed before the event, so the handler runs with the advert already off the screen.
      view_.Close();
      Fire(OnAdClosed);
    });
    Fire(OnAdOpening);
  }
  void Destroy() override {
    destroyed_ = true;
    loader_.Cancel();
    // Removes the view without running its close callback, so OnAdClosed does not fire.
    view_.Discard();
  }

 private:
  Loader loader_;
  bool loaded_ = false, destroyed_ = false;
  FullScreenView view_;
};

// The video is the full-screen creative with a countdown; watched to its end it earns the reward,
// and it can be closed at any time.
class HouseVideo final : public RewardBasedVideoAd {
 public:
  // sdk_ copies the pointer before loader_ moves it away; this depends on sdk_ being declared
  // first.
  explicit HouseVideo(std::shared_ptr<detail::SdkState> sdk)
      : sdk_(sdk), loader_(std::move(sdk), Kind::RewardedVideo, "") {}

  void LoadAd(const AdRequest& request, std::string_view adUnitId) override {
    loaded_ = false;
    // The advert unit comes with each call here, so each call makes a loader for it.
    loader_ = Loader(sdk_, Kind::RewardedVideo, adUnitId);
    loader_.Start(request, [this](bool filled, const std::string& message) {
      if (!filled) return Fire(OnAdFailedToLoad, message);
      loaded_ = true;
      Fire(OnAdLoaded);
    });
  }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    if (!loaded_ || view_.isOpen()) return;
    loaded_ = false;
    // Goes up at opening and again at closing, so an old countdown cannot match a later showing:
    // the first showing is 1, closing makes it 2, the next showing is 3.
    ++showing_;
    view_.Open("HouseAdVideo", [this] {
      ++showing_;  // ends the countdown
      view_.Close();
      Fire(OnAdClosed);
    });
    Fire(OnAdOpening);
    Fire(OnAdStarted);
    Host().StartCoroutine(Countdown(this, alive_, showing_));
  }

 private:
  // Runs on the host and may outlast the video, so after each wait it tests `alive` before
  // touching `self`. It is static to keep that pointer explicit.
  static Routine Countdown(HouseVideo* self, std::weak_ptr<bool> alive, uint64_t showing) {
    const double length = self->sdk_->options.videoSeconds;
    // A length of 2.5 shows 3, 2 and 1, waiting 1, 1 and 0.5 seconds.
    for (double left = length; left > 0; left -= 1) {
      if (alive.expired() || self->showing_ != showing) co_return;
      self->view_.SetCaption("Reward in " + std::to_string(static_cast<int>(std::ceil(left))) +
                             " s");
      co_await WaitForSecondsRealtime{static_cast<float>(std::min(1.0, left))};
    }
    // The advert may have been closed during the last wait, and then earns nothing.
    if (alive.expired() || self->showing_ != showing) co_return;
    self->view_.SetCaption("Reward earned");
    // The reward is given while the view is still open, so closing it afterwards does not take it
    // back.
    Fire(self->OnAdRewarded, self->sdk_->options.videoReward);
  }

  std::shared_ptr<detail::SdkState> sdk_;
  Loader loader_;
  bool loaded_ = false;
  uint64_t showing_ = 0;
  FullScreenView view_;
  // The only strong reference; the countdown's weak one expires with the video.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

HouseAds::HouseAds(HouseAdsOptions options)
    : state_(std::make_shared<detail::SdkState>()), video_(std::make_unique<HouseVideo>(state_)) {
  // Set after the video is built, which works because the video reads the options through the
  // shared state when it plays.
  state_->options = options;
}

HouseAds::~HouseAds() = default;

void HouseAds::Initialize(std::string_view appId) {
  state_->appId = appId;
  state_->initialized = true;
}

// The requested size is not used: the banner takes its creative's size. The advert shares
// ownership of the state, so it may outlive this object.
std::unique_ptr<BannerView> HouseAds::CreateBannerView(std::string_view adUnitId, AdSize,
                                                       AdPosition position) {
  return std::make_unique<HouseBanner>(state_, adUnitId, position);
}

std::unique_ptr<InterstitialAd> HouseAds::CreateInterstitialAd(std::string_view adUnitId) {
  return std::make_unique<HouseInterstitial>(state_, adUnitId);
}

// One video serves all callers and remains owned by this object.
RewardBasedVideoAd& HouseAds::RewardBasedVideo() {
  return *video_;
}

const std::string& HouseAds::appId() const {
  return state_->appId;
}

const std::vector<RequestRecord>& HouseAds::requests() const {
  return state_->requests;
}

int HouseAds::RequestCount(RequestRecord::Kind kind) const {
  return static_cast<int>(std::count_if(state_->requests.begin(), state_->requests.end(),
                                        [kind](const RequestRecord& r) { return r.kind == kind; }));
}

}  // namespace tarn::ads
