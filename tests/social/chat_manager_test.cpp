// The chat manager's screens, fed the service's events directly: online popups one after the
// other, the latest status, the listener, invite popups and their gate, accepting and
// cancelling; and the online-play banner.
#include <gtest/gtest.h>

#include "runtime/ui/ui_system.h"
#include "shell/constants.h"
#include "social/game_manager.h"
#include "social_fixture.h"

namespace tarn::testing {
namespace {

// Calls ChatManager's handlers directly with the events the chat service would deliver and follows
// the popups over simulated time. A friend's status update goes to the registered listener or,
// without one, books an online popup; popups run 3 s apart and fDelay holds the time still booked.
// A private message that names a room opens the invite popup, and isReadyToShowInviteScreen holds
// back further ones until its time is up. Accepting rewrites the static Settings and loads the
// match, so SetUp resets several of them before StartAs brings the manager up. The last test
// covers GameManager's banner.
class ChatManagerTest : public SocialTest {
 protected:
  void SetUp() override {
    Settings::isOnLineMode = false;
    Settings::isFriendlyMode = false;
    Settings::isDisconnet = false;
    Settings::iRoomId.clear();
    // Sound has to be on because the cancel test counts how often the tap clip was played.
    Settings::get().SetGameSoundFX(true);
    // Popups are for friends only.
    AddFriends({"bob123456", "carol654321", "dan111111"});
    StartAs(kMe);
    ASSERT_TRUE(ChatManager::Instance);
  }
  GameObject* OnlinePopup() { return Chat().m_PlayerOnlinePopup.get(); }
  bool InviteShowing() { return Showing(Chat().m_InvitePlayerPopup.get()); }
  void Invite(const std::string& from, const Json& text) {
    Chat().OnPrivateMessage(from, text, from + ":" + kMe);
  }
  // Runs frames until the online popup starts to come down; the time it took.
  double UntilPopupMoves(double within) {
    const double start = engine.unscaledTime();
    while (engine.unscaledTime() - start < within) {
      Frames(1);
      // The popup rests at y = 140, so anything below 139.5 counts as moving, with half a unit of
      // slack for rounding.
      if (OnlinePopup()->transform.localPosition.y < 139.5f) return engine.unscaledTime() - start;
    }
    // A negative result means that the popup did not move in time. Callers test for 0 or more,
    // since the first frame may already bring it.
    return -1;
  }
};

TEST_F(ChatManagerTest, QuickUpdatesWithoutAListenerShowOnePopupEveryThreeSeconds) {
  EXPECT_EQ(OnlinePopup()->transform.localPosition.y, 140);
  Chat().OnStatusUpdate("bob123456", 2, false, nullptr);
  Chat().OnStatusUpdate("carol654321", 0, false, nullptr);
  Chat().OnStatusUpdate("dan111111", 6, false, nullptr);
  // The map keeps the latest update alone: the entries of bob and carol are gone although their
  // popups are still to come. The popups therefore cannot depend on this map for their ids.
  EXPECT_EQ(PlayerProfile::dicLastFriendsStatus, (std::map<std::string, int>{{"dan111111", 6}}));
  // Three popups booked at 3 s each.
  EXPECT_FLOAT_EQ(Chat().fDelay, 9);

  // When each popup's labels appear, and where the popup is 1 s and 2.6 s after that.
  struct Shown {
    double at;
    std::string name, id;
    float yAfter1s = -1, yAfter2_6s = -1;
  };
  std::vector<Shown> shown;
  const double t0 = engine.unscaledTime();
  while (engine.unscaledTime() - t0 < 9.5) {
    const double now = engine.unscaledTime() - t0;
    const std::string& id = Chat().lbl_Status_PlayerId->text;
    // A new popup is recognised by a change of the id label. Two in a row for the same friend
    // would count as one here, which is why the three ids differ.
    if (!id.empty() && (shown.empty() || id != shown.back().id))
      shown.push_back({now, Chat().lbl_Status_PlayerName->text, id});
    Frames(1);
    if (shown.empty()) continue;
    Shown& last = shown.back();
    const float y = OnlinePopup()->transform.localPosition.y;
    // Each sample is taken at the first frame past its mark. The starting value -1 lies outside
    // both tolerances checked below, so a sample that was not taken fails the test.
    if (last.yAfter1s < 0 && now >= last.at + 1) last.yAfter1s = y;
    if (last.yAfter2_6s < 0 && now >= last.at + 2.6) last.yAfter2_6s = y;
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"bob", "bob123456"}, {"carol", "carol654321"}, {"dan", "dan111111"}};
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    // The first popup does not wait, so the labels change at 0, 3 and 6 s.
    EXPECT_NEAR(shown[i].at, 3.0 * i, 0.05) << "popup " << i;
    EXPECT_EQ(shown[i].name, expected[i].first);
    EXPECT_EQ(shown[i].id, expected[i].second);
    EXPECT_NEAR(shown[i].yAfter1s, 0, 0.5) << "popup " << i << " is down";
    EXPECT_NEAR(shown[i].yAfter2_6s, 140, 0.5) << "popup " << i << " is up again";
  }
  EXPECT_EQ(Chat().spr_Status_PlayerStatus->color, (Color{0, 1, 0, 1})) << "green for any status";
  EXPECT_NEAR(Chat().fDelay, 0, 1e-4) << "every popup gave its time back";
}

// Updates that come together (in one frame, as a flood from the service does): the friends'
// popups 3 s apart, as many as came while a few wait, then each friend once, four waiting at most,
// and none for anybody who is no friend.
TEST_F(ChatManagerTest, UpdatesThatComeTogetherShowAFewPopupsAndNoneForWhoIsNoFriend) {
  const std::string bob = "bob123456", carol = "carol654321", dan = "dan111111";
  const std::string erin = "erin222222", fred = "fred333333";
  AddFriends({erin, fred});
  struct Row {
    const char* what;
    std::vector<std::string> updates, shown;
  };
  std::vector<std::string> flood;
  // The names take turns, bob, mallory, carol, so two updates in three come from friends and each
  // friend sends a thousand.
  for (int i = 0; i < 3000; ++i)
    flood.push_back(std::vector<std::string>{bob, "mallory123456", carol}[i % 3]);
  // Up to three popups are booked even for a friend already among them; with three booked, only a
  // new friend is added, up to four. In the third row bob, carol and dan fill three places, the
  // second bob and carol are dropped, and erin takes the fourth. In the flood bob, carol and bob
  // fill three, and whatever follows is a repeat or from no friend.
  const std::vector<Row> rows = {
      {"from no friend", {"mallory123456", "eve999999"}, {}},
      {"a friend again while a few wait", {bob, bob, carol}, {bob, bob, carol}},
      {"a friend again once a few wait",
       {bob, carol, dan, bob, carol, erin},
       {bob, carol, dan, erin}},
      {"more friends than wait", {bob, carol, dan, erin, fred}, {bob, carol, dan, erin}},
      {"a flood", flood, {bob, carol, bob}},
  };
  for (const Row& row : rows) {
    // Cleared so that the check on mallory below sees what this row wrote and nothing older.
    PlayerProfile::dicLastFriendsStatus.clear();
    // No frame runs between the calls, so the limits have to be applied as the updates arrive and
    // not as popups are shown.
    for (const std::string& id : row.updates) Chat().OnStatusUpdate(id, 2, false, nullptr);
    // Dropped updates book no time: four popups give 12 s whether five or six updates came in.
    EXPECT_FLOAT_EQ(Chat().fDelay, 3.0f * row.shown.size()) << row.what;
    EXPECT_EQ(PlayerProfile::dicLastFriendsStatus.count("mallory123456"), 0u) << row.what;
    // Each popup as it begins to come down: when, and whose.
    std::vector<std::pair<double, std::string>> shown;
    bool down = false;
    const double t0 = engine.unscaledTime();
    // The extra 3 s leave room for one popup too many to appear and be counted. They also let the
    // manager come to rest, so the next row starts with nothing booked.
    while (engine.unscaledTime() - t0 < 3.0 * row.shown.size() + 3) {
      Frames(1);
      const bool moving = OnlinePopup()->transform.localPosition.y < 139.5f;
      // Counted on the change from resting to moving, so a popup that is down for many frames
      // counts once, and two in a row for the same friend count as two.
      if (moving && !down)
        shown.emplace_back(engine.unscaledTime() - t0, Chat().lbl_Status_PlayerId->text);
      down = moving;
    }
    ASSERT_EQ(shown.size(), row.shown.size()) << row.what;
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].second, row.shown[i]) << row.what << " " << i;
      EXPECT_NEAR(shown[i].first, 3.0 * i, 0.05) << row.what << " " << i;
    }
    EXPECT_NEAR(Chat().fDelay, 0, 1e-4) << row.what;
  }
}

// Ids come from the service: what is shown of them is only what a label can show.
TEST_F(ChatManagerTest, TheSendersIdIsShownWithoutControlOrDirectionCharacters) {
  const std::string id = "mal\u202Eo\nry\u2066123456";
  // Befriended under the id as it arrives, so the friend check has to match the uncleaned form.
  AddFriends({id});
  Chat().OnStatusUpdate(id, 2, false, nullptr);
  Frames(2);
  EXPECT_EQ(Chat().lbl_Status_PlayerName->text, "malory");
  EXPECT_EQ(Chat().lbl_Status_PlayerId->text, "malory123456");
  Invite(id, "48213");
  EXPECT_EQ(Chat().lbl_Invite_PlayerName->text, "Invitees Name : malory123456");
}

TEST_F(ChatManagerTest, TheOnlinePopupWaitsWhollyOffTheCanvasAndComesWhollyOntoIt) {
  // The popup's drawn extent, top and bottom, on the canvas.
  auto extent = [this] {
    Vector2 min, max;
    ui::WidgetBounds(OnlinePopup(), min, max);
    const float y = OnlinePopup()->WorldPosition().y;
    return std::pair{y + min.y, y + max.y};
  };
  // World y runs upwards from the centre of the canvas, so its top edge is at half the height. In
  // extent, first is the lower edge of the popup and second the upper one.
  const float canvasTop = kCanvasHeight / 2;
  EXPECT_GE(extent().first, canvasTop) << "waiting, no edge of it shows";
  Chat().OnStatusUpdate("bob123456", 2, false, nullptr);
  Seconds(1);
  EXPECT_LE(extent().second, canvasTop) << "shown, all of it is on the canvas";
  EXPECT_GT(extent().first, 0) << "at the top";
  Seconds(2);
  EXPECT_GE(extent().first, canvasTop) << "gone again";
}

TEST_F(ChatManagerTest, AListenerGetsTheUpdatesAndNoPopupShows) {
  std::vector<std::tuple<std::string, int, bool, Json>> heard;
  GameObject* receiver = CreateObject("Receiver");
  auto* owner = receiver->AddComponent<UIWidget>();
  Chat().GetFriendsStatus(
      {owner, [&](const std::string& user, int status, bool got, const Json& message) {
         heard.emplace_back(user, status, got, message);
       }});
  Chat().OnStatusUpdate("bob123456", 3, true, "brb");
  Seconds(1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_tuple(std::string("bob123456"), 3, true, Json("brb")));
  // With a listener no popup moves and no time is booked, but the latest status is still recorded.
  EXPECT_EQ(OnlinePopup()->transform.localPosition.y, 140);
  EXPECT_EQ(Chat().fDelay, 0);
  EXPECT_EQ(PlayerProfile::dicLastFriendsStatus, (std::map<std::string, int>{{"bob123456", 3}}));

  // A later registration without a listener brings the popups back.
  Chat().GetFriendsStatus();
  Chat().OnStatusUpdate("bob123456", 2, false, nullptr);
  // A result of 0 or more means the popup came within 0.1 s. The unchanged count after it shows
  // that the former listener is no longer called.
  EXPECT_GE(UntilPopupMoves(0.1), 0);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ChatManagerTest, AnInvitePopupShowsTheInviterAndRoomForFourAndThreeQuarterSeconds) {
  Invite("bob123456", "48213");
  EXPECT_TRUE(InviteShowing());
  EXPECT_TRUE(Showing(Chat().m_OverLay_GameInvitePopup.get()));
  EXPECT_TRUE(Showing(Chat().m_Conform->gameObject()));
  EXPECT_TRUE(Showing(Chat().m_Cancel->gameObject()));
  EXPECT_EQ(Chat().lbl_Invite_PlayerName->text, "Invitees Name : bob123456");
  EXPECT_EQ(Chat().lbl_Invite_RoomId->text, "Room ID : 48213");
  EXPECT_EQ(Settings::iRoomId, "48213");
  // The popup starts off the canvas on the left, slides to 0 and later leaves on the right at 900.
  EXPECT_EQ(Chat().m_InvitePlayerPopup->transform.localPosition.x, -900);
  Seconds(0.5);
  EXPECT_NEAR(Chat().m_InvitePlayerPopup->transform.localPosition.x, 0, 0.5);

  Seconds(1);
  // Arrives while the first invite holds the screen. It is discarded and not queued, so it has to
  // be sent again at the end of the test to show.
  Invite("carol654321", "51234");
  EXPECT_EQ(Chat().lbl_Invite_PlayerName->text, "Invitees Name : bob123456") << "dropped";
  Seconds(4.5);
  EXPECT_NEAR(Chat().m_InvitePlayerPopup->transform.localPosition.x, 900, 0.5);
  Seconds(0.3);
  EXPECT_FALSE(InviteShowing());
  EXPECT_FALSE(Showing(Chat().m_OverLay_GameInvitePopup.get()));
  EXPECT_TRUE(Chat().isReadyToShowInviteScreen);

  // 5 s after the first one, an invite shows again.
  Invite("carol654321", "51234");
  EXPECT_TRUE(InviteShowing());
  EXPECT_EQ(Chat().lbl_Invite_PlayerName->text, "Invitees Name : carol654321");
}

TEST_F(ChatManagerTest, OnlyARoomNameIsAnInvite) {
  // An invite is a JSON string of exactly five ASCII digits from 10000 to 99998. The number 48213,
  // the same text inside an array, full-width digits and a blank at either end are refused, as are
  // the neighbours of the range, 09999 and 99999.
  for (const Json& text :
       {Json("hello"), Json("4821"), Json("482130"), Json("00000"), Json("09999"), Json("99999"),
        Json(" 48213"), Json("48213 "), Json("4821a"), Json(48213), Json(nullptr),
        Json::array({"48213"}), Json("４８２１３")}) {
    Invite("bob123456", text);
    EXPECT_FALSE(InviteShowing()) << text.dump();
    // A refused text must leave the gate open, otherwise the texts after it would be held back for
    // the wrong reason.
    EXPECT_TRUE(Chat().isReadyToShowInviteScreen) << text.dump();
  }
  for (const char* room : {"10000", "99998"}) {
    Invite("bob123456", room);
    EXPECT_TRUE(InviteShowing()) << room;
    // Longer than the popup's 4.75 s. Without the wait the second room would be dropped as an
    // invite within the first one's time.
    Seconds(5);
  }
}

TEST_F(ChatManagerTest, NoInviteShowsDuringATwoPlayerMatch) {
  // The number of entries is what matters here: two stand for a match under way, one for a player
  // waiting alone. The same object can therefore serve for both.
  Settings::dicNetPlayers = {{1, Find("GameManager")}, {2, Find("GameManager")}};
  Invite("bob123456", "48213");
  EXPECT_FALSE(InviteShowing());
  Settings::dicNetPlayers.erase(2);
  Invite("bob123456", "48213");
  EXPECT_TRUE(InviteShowing()) << "a waiting room alone still takes invites";
}

TEST_F(ChatManagerTest, CancelHidesThePopupAndTheGateOpensWhenItsTimeIsUp) {
  Invite("bob123456", "48213");
  Seconds(1);
  Tap("m_Cancel");
  EXPECT_FALSE(InviteShowing());
  EXPECT_FALSE(Showing(Chat().m_OverLay_GameInvitePopup.get()));
  EXPECT_EQ(audio.OneShotCount(SoundManager::DefaultClips()[SoundManager::BOTTON_TAP_SOUND]), 1);
  // Cancelling takes the popup away but does not open the gate, so the invite's full time still
  // has to pass.
  Invite("carol654321", "51234");
  EXPECT_FALSE(InviteShowing()) << "still within the popup's time";
  // With the 1 s before the cancel this makes 4.8 s, just past the popup's 4.75 s.
  Seconds(3.8);
  Invite("carol654321", "51234");
  EXPECT_TRUE(InviteShowing());
}

TEST_F(ChatManagerTest, AcceptStartsAFriendMatchInTheRoomAndShutsTheGateForSevenSeconds) {
  // One entry still lets the invite through. Together with the two values below it also gives the
  // acceptance something to reset.
  Settings::dicNetPlayers = {{1, Find("GameManager")}};
  Settings::isUpdateNetPlayerList = true;
  Settings::PlayerIndex = 3;
  Invite("bob123456", "48213");
  Seconds(1);
  Tap("m_Conform");
  EXPECT_TRUE(Settings::isOnLineMode);
  EXPECT_TRUE(Settings::isFriendlyMode);
  EXPECT_TRUE(Settings::isDisconnet);
  EXPECT_EQ(Settings::PlayerIndex, 0);
  EXPECT_FALSE(Settings::isUpdateNetPlayerList);
  EXPECT_TRUE(Settings::dicNetPlayers.empty());
  EXPECT_EQ(Settings::iRoomId, "48213");
  EXPECT_FALSE(InviteShowing());
  EXPECT_FALSE(Showing(Chat().m_Conform->gameObject()));
  EXPECT_FALSE(Showing(Chat().m_Cancel->gameObject()));
  Frames(2);
  EXPECT_EQ(engine.SceneName(), "LudoInGame");

  Seconds(5);  // past the popup's own 4.75 s
  Invite("carol654321", "51234");
  EXPECT_FALSE(InviteShowing());
  // A held-back invite must not touch the room id, which still names the room of the accepted
  // match.
  EXPECT_EQ(Settings::iRoomId, "48213");
  // Measured from the acceptance, 5 + 1.85 = 6.85 s and the few frames run since stay below 7 s;
  // the further 0.15 s reach it.
  Seconds(1.85);
  Invite("carol654321", "51234");
  EXPECT_FALSE(InviteShowing()) << "just before 7 s";
  Seconds(0.15);
  Invite("carol654321", "51234");
  EXPECT_TRUE(InviteShowing()) << "open again 7 s after the acceptance";
}

TEST_F(ChatManagerTest, TheOnlinePlayBannerSlidesInAndFadesAwayAfterFiveSecondsOrATap) {
  auto* banner = Find("GameManager")->GetComponent<GameManager>();
  ASSERT_EQ(GameManager::sharedObject, banner);
  GameObject* art = banner->m_PlayWithLive.get();
  GameObject* catcher = banner->m_BoxCollider->gameObject();
  EXPECT_FALSE(Showing(art));
  banner->ShowGameInvite();
  EXPECT_TRUE(Showing(art));
  EXPECT_TRUE(Showing(catcher));
  EXPECT_EQ(art->transform.localPosition.y, 400);
  Seconds(0.5);
  EXPECT_NEAR(art->transform.localPosition.y, 0, 0.5);
  // With the 0.5 s above this is 5.1 s, just past the 5 s the banner stays. The catcher is
  // switched off at once while the art is still fading, so the two are checked apart.
  Seconds(4.6);
  EXPECT_FALSE(Showing(catcher));
  EXPECT_LT(art->GetComponent<UIPanel>()->alpha, 1);
  Seconds(0.5);
  EXPECT_FALSE(Showing(art)) << "a faded banner takes no taps";

  banner->ShowGameInvite();
  // The fade left the panel transparent, so showing the banner again has to restore its alpha.
  EXPECT_EQ(art->GetComponent<UIPanel>()->alpha, 1);
  Seconds(0.5);
  Tap("m_PlayNow");
  EXPECT_FALSE(Showing(catcher));
  Seconds(0.6);
  EXPECT_FALSE(Showing(art));
  // By the end of this wait 6.1 s have passed since the banner was shown, so the moment of its
  // automatic hide, 5 s in, is covered.
  Seconds(5);
  EXPECT_FALSE(Showing(art)) << "the pending hide was cancelled";
}

}  // namespace
}  // namespace tarn::testing
