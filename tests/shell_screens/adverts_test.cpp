// CV_AdMobAd over the house-ads SDK: what each operation asks of the SDK, when adverts are
// ready and shown, the banner's life, the fill rate, and the rewarded-video events.
#include <gtest/gtest.h>

#include <memory>

#include "engine/fixture.h"
#include "runtime/ads/house_ads.h"
#include "runtime/engine/services.h"
#include "runtime/ui/ui_system.h"
#include "shell/cv_admob_ad.h"
#include "shell/store_fixture.h"

namespace tarn::testing {
namespace {

using Kind = ads::RequestRecord::Kind;

// Gives each test its own SDK, which answers a load after kFill seconds and fills every request;
// tests therefore wait kFill + 0.1 before they expect an advert. CV_AdMobAd keeps its adverts and
// callback in static members, so whatever a test leaves there would reach the next one unless it
// is cleared.
class AdvertsTest : public EngineTest {
 protected:
  static constexpr double kFill = 1.0;

  AdvertsTest() {
    engine::SetResourceRoots(engine::DefaultResourceRoots(""));
    ProcessStore();
    InstallAdverts(&sdk);
  }
  ~AdvertsTest() override {
    // The SDK's video object goes with this test's SDK.
    CV_AdMobAd::rewardBasedVideo = nullptr;
    // Tests store lambdas here that capture their locals by reference, so the callback must not
    // outlast the test.
    CV_AdMobAd::_Callback = nullptr;
  }
  void TearDown() override {
    // The manager goes while the SDK is still installed, and the SDK itself, a member of the
    // fixture, is destroyed only after both steps. Turning the order round would leave the adverts
    // to be destroyed with no SDK in place.
    engine.DestroyNow(manager);  // as at the end of the app: the adverts are destroyed
    InstallAdverts(nullptr);
  }

  // The long-lived object as the start-up step makes it; its start loads an interstitial.
  CV_AdMobAd* StartManager() {
    manager = CreateObject("AdMobAndroidManager");
    auto* ads = manager->AddComponent<CV_AdMobAd>();
    // One frame runs the component's start, so tests begin with one interstitial request already
    // counted.
    Frames(1);
    return ads;
  }
  // A tap where the object is, hit-tested as a player's would be.
  static void UiSystemTap(const char* name) {
    GameObject* o = Find(name);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on to its next
    // check.
    ASSERT_NE(o, nullptr) << name;
    const Vector3 at = o->WorldPosition();
    ui::UiSystem::Shared().Tap({at.x, at.y});
  }
  static bool Showing(const char* name) {
    // A missing object and an inactive one both count as not showing; tests that care about the
    // difference call Find.
    GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }

  ads::HouseAds sdk{{kFill, 1.0}};
  GameObject* manager = nullptr;
};

TEST_F(AdvertsTest, StartInitialisesAndLoadsOneInterstitialWithTheTestDevices) {
  StartManager();
  EXPECT_EQ(sdk.appId(), CV_AdMobAd::App_ID);
  ASSERT_EQ(sdk.requests().size(), 1u);
  const ads::RequestRecord& request = sdk.requests()[0];
  EXPECT_EQ(request.kind, Kind::Interstitial);
  EXPECT_EQ(request.adUnitId, CV_AdMobAd::InterstitialAdUnitId);
  EXPECT_EQ(
      request.testDevices,
      (std::vector<std::string>{"SIMULATOR", std::string(ReleaseSettings::AdvertTestDeviceId)}));
  // Ids have the shape of the real ones: publisher~app, publisher/unit.
  EXPECT_NE(CV_AdMobAd::App_ID.find('~'), std::string_view::npos);
  EXPECT_NE(CV_AdMobAd::InterstitialAdUnitId.find('/'), std::string_view::npos);
  EXPECT_TRUE(CV_AdMobAd::RewardVideoAdUnitId.empty());
}

TEST_F(AdvertsTest, ReadinessQueryDoublesAsARefreshAndAShowUsesTheAdvertUp) {
  CV_AdMobAd* ads = StartManager();
  // Not loaded yet: each query asks for a new load.
  EXPECT_FALSE(ads->IsIntReady());
  ads->RefreshInt();
  // One request from the start, one from the query and one from the refresh. Once the advert is
  // loaded a query adds nothing, so the count stays at 3 until the advert has been shown.
  EXPECT_EQ(sdk.RequestCount(Kind::Interstitial), 3);
  ads->ShowInt();  // nothing is waited for
  EXPECT_FALSE(Showing("HouseAdInterstitial"));

  Seconds(kFill + 0.1);
  EXPECT_TRUE(ads->IsIntReady());
  EXPECT_EQ(sdk.RequestCount(Kind::Interstitial), 3);
  ads->ShowInt();
  EXPECT_TRUE(Showing("HouseAdInterstitial"));
  EXPECT_FALSE(ads->IsIntReady());  // shown once: a new one is asked for
  EXPECT_EQ(sdk.RequestCount(Kind::Interstitial), 4);

  UiSystemTap("HouseAdClose");
  EXPECT_FALSE(Showing("HouseAdInterstitial"));
  Seconds(kFill + 0.1);
  EXPECT_TRUE(ads->IsIntReady());
}

TEST_F(AdvertsTest, WithoutAnInterstitialNothingIsAskedFor) {
  CV_AdMobAd& shared = CV_AdMobAd::Instance();  // no manager has started
  // With no start having run there is no interstitial, so all three calls must do nothing, not
  // even ask for a load.
  EXPECT_FALSE(shared.IsIntReady());
  shared.RefreshInt();
  shared.ShowInt();
  EXPECT_TRUE(sdk.requests().empty());
}

TEST_F(AdvertsTest, SharedInstanceActsOnTheManagersAdverts) {
  StartManager();
  Seconds(kFill + 0.1);
  // The adverts are static members, so the shared instance reaches the ones that the manager's
  // start made.
  EXPECT_TRUE(CV_AdMobAd::Instance().IsIntReady());
  CV_AdMobAd::Instance().ShowBannerBottom();
  EXPECT_NE(CV_AdMobAd::bannerViewBottom, nullptr);
}

TEST_F(AdvertsTest, BannerIsMadeOnceShownWhenLoadedAndOnlyHiddenAfterwards) {
  CV_AdMobAd* ads = StartManager();
  ads->HideBannerBottom();  // before any show: nothing
  EXPECT_EQ(CV_AdMobAd::bannerViewBottom, nullptr);
  EXPECT_EQ(sdk.RequestCount(Kind::Banner), 0);

  ads->ShowBannerBottom();
  ASSERT_NE(CV_AdMobAd::bannerViewBottom, nullptr);
  EXPECT_FALSE(Showing("HouseAdBanner"));
  Seconds(kFill + 0.1);
  ASSERT_TRUE(Showing("HouseAdBanner"));
  EXPECT_FLOAT_EQ(Find("HouseAdBanner")->transform.localPosition.y, -640 + 56);

  ads->HideBannerBottom();
  EXPECT_FALSE(Showing("HouseAdBanner"));
  EXPECT_TRUE(CV_AdMobAd::bannerViewBottom->IsLoaded());
  // The view kept from the first show is loaded already, so it appears at once, without a second
  // request.
  ads->ShowBannerBottom();
  EXPECT_TRUE(Showing("HouseAdBanner"));
  EXPECT_EQ(sdk.RequestCount(Kind::Banner), 1);
}

TEST_F(AdvertsTest, ABannerHiddenWhileLoadingStaysHidden) {
  CV_AdMobAd* ads = StartManager();
  ads->ShowBannerBottom();
  // Hiding has to be remembered while the load is pending: the answer still loads the banner but
  // must not bring it up.
  ads->HideBannerBottom();
  Seconds(kFill + 0.1);
  EXPECT_TRUE(CV_AdMobAd::bannerViewBottom->IsLoaded());
  EXPECT_FALSE(Showing("HouseAdBanner"));
}

TEST_F(AdvertsTest, AdvertsLiveAcrossScenesAndGoWithTheManager) {
  RegisterScene("Next", [] {});
  CV_AdMobAd* ads = StartManager();
  DontDestroyOnLoad(manager);
  ads->ShowBannerBottom();
  Seconds(kFill + 0.1);
  ads->ShowInt();
  LoadScene("Next");
  Frames(2);
  EXPECT_TRUE(Showing("HouseAdBanner"));
  EXPECT_TRUE(Showing("HouseAdInterstitial"));

  engine.DestroyNow(manager);
  // Already destroyed above; without this TearDown would destroy it a second time through a
  // dangling pointer.
  manager = nullptr;
  Frames(1);
  EXPECT_EQ(CV_AdMobAd::bannerViewBottom, nullptr);
  EXPECT_EQ(CV_AdMobAd::interstitial, nullptr);
  EXPECT_EQ(Find("HouseAdBanner"), nullptr);
  EXPECT_EQ(Find("HouseAdInterstitial"), nullptr);
}

// ---------------------------------------------------------------------------------------------

class FillRateTest : public EngineTest {
 protected:
  FillRateTest() { engine::SetResourceRoots(engine::DefaultResourceRoots("")); }
  // Loads the given number of interstitials from an SDK with no delay and tells, in order of
  // request, which were filled. The adverts are kept in `made` until the answers are in, since a
  // dropped one gets none; declared after the SDK, they are also destroyed before it.
  std::vector<bool> Answers(double rate, int requests) {
    ads::HouseAds sdk({0, rate});
    sdk.Initialize("app");
    std::vector<std::unique_ptr<InterstitialAd>> made;
    for (int i = 0; i < requests; ++i) {
      made.push_back(sdk.CreateInterstitialAd("unit"));
      made.back()->LoadAd({});
    }
    Frames(2);
    std::vector<bool> loaded;
    for (const auto& ad : made) loaded.push_back(ad->IsLoaded());
    return loaded;
  }
};

TEST_F(FillRateTest, RequestsFillAtTheRateSpreadEvenly) {
  EXPECT_EQ(Answers(1, 3), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Answers(0, 3), (std::vector<bool>{false, false, false}));
  // The pattern is fixed, not random: an advert is filled when the rates add up to a whole one. At
  // 0.5 that is every second request, at 0.25 the fourth and the eighth.
  EXPECT_EQ(Answers(0.5, 4), (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(Answers(0.25, 8),
            (std::vector<bool>{false, false, false, true, false, false, false, true}));
}

TEST_F(FillRateTest, AnUnfilledOrUninitialisedRequestFailsWithAMessage) {
  ads::HouseAds sdk({0.5, 0});
  auto banner = sdk.CreateBannerView("unit", AdSize::Banner, AdPosition::Bottom);
  struct Listener : Component {
    std::vector<std::string> failures;
    void Failed(const std::string& message) { failures.push_back(message); }
  };
  auto* listener = CreateObject("Listener")->AddComponent<Listener>();
  banner->OnAdFailedToLoad.emplace_back(listener, &Listener::Failed);
  // Both loads are answered after 0.5 s, hence the waits of 0.6 s. The first fails for want of
  // Initialize, the second because the rate is 0, and the messages are kept in that order.
  banner->LoadAd({});  // before Initialize
  Seconds(0.6);
  sdk.Initialize("app");
  banner->LoadAd({});
  Seconds(0.6);
  EXPECT_EQ(listener->failures,
            (std::vector<std::string>{"The adverts SDK is not initialised", "No fill"}));
  EXPECT_FALSE(banner->IsLoaded());
}

TEST_F(FillRateTest, ADestroyedAdvertIsNeverAnswered) {
  ads::HouseAds sdk({0.5, 1});
  sdk.Initialize("app");
  auto ad = sdk.CreateInterstitialAd("unit");
  ad->LoadAd({});
  ad->Destroy();
  Seconds(0.6);
  EXPECT_FALSE(ad->IsLoaded());
  ad->Show();
  EXPECT_EQ(Find("HouseAdInterstitial"), nullptr);
  auto dropped = sdk.CreateInterstitialAd("unit");
  dropped->LoadAd({});
  // The owner is gone before the answer falls due at 0.5 s. Nothing is left to query, so the test
  // passes by getting through the wait without a crash.
  dropped.reset();  // the answer comes for nobody
  Seconds(0.6);
}

// ---------------------------------------------------------------------------------------------

class RewardedVideoTest : public AdvertsTest {};

TEST_F(RewardedVideoTest, NotOfferedUntilInitialised) {
  CV_AdMobAd* ads = StartManager();
  EXPECT_FALSE(ads->IsV4VCReady());
  ads->RefreshV4VC();
  bool called = false;
  // Without InitVideo the callback is not called at all, not even with false, and neither the
  // refresh nor the load reaches the SDK.
  ads->ShowV4VC([&](bool) { called = true; });
  ads->LoadV4VC();
  Seconds(kFill + 0.1);
  EXPECT_FALSE(ads->IsV4VCReady());
  EXPECT_FALSE(called);
  EXPECT_EQ(sdk.RequestCount(Kind::RewardedVideo), 0);
}

TEST_F(RewardedVideoTest, ClosingAfterTheRewardCallsTheCallbackWithTrue) {
  CV_AdMobAd* ads = StartManager();
  int rewards = 0;
  // Adds 1 for true and 100 for false, so a total of 1 proves both that there was a single call
  // and that it carried true.
  CV_AdMobAd::_Callback = [&](bool rewarded) { rewards += rewarded ? 1 : 100; };
  ads->HandleRewardBasedVideoClosed();  // closed before any reward: nothing
  EXPECT_EQ(rewards, 0);
  ads->HandleRewardBasedVideoRewarded({"coins", 50});
  EXPECT_TRUE(ads->isVideoCompleted);
  ads->HandleRewardBasedVideoClosed();
  EXPECT_EQ(rewards, 1);
}

TEST_F(RewardedVideoTest, TheHouseVideoEarnsItsRewardWhenWatchedToTheEnd) {
  CV_AdMobAd* ads = StartManager();
  ads->InitVideo();
  // InitVideo sends the first load itself; the start asked only for an interstitial.
  EXPECT_EQ(sdk.RequestCount(Kind::RewardedVideo), 1);
  Seconds(kFill + 0.1);
  ASSERT_TRUE(ads->IsV4VCReady());

  bool rewarded = false;
  CV_AdMobAd::_Callback = [&](bool value) { rewarded = value; };
  CV_AdMobAd::rewardBasedVideo->Show();
  EXPECT_TRUE(Showing("HouseAdVideo"));
  EXPECT_FALSE(ads->IsV4VCReady());
  Seconds(2);
  EXPECT_FALSE(ads->isVideoCompleted);  // the video runs 5 s
  // Brings the watched time to 5.1 s, just past the end. The reward is marked then, while the
  // callback belongs to the closing tap that follows.
  Seconds(3.1);
  EXPECT_TRUE(ads->isVideoCompleted);
  UiSystemTap("HouseAdClose");
  EXPECT_FALSE(Showing("HouseAdVideo"));
  EXPECT_TRUE(rewarded);
}

}  // namespace
}  // namespace tarn::testing
