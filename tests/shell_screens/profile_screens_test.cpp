// The profile screens on the real main menu: name rules of the first-run screen, the player id,
// renaming that never touches the id, the rewarded-video handler, and the emoji panel's price.
#include <gtest/gtest.h>

#include <cctype>

#include "profile/player_profile.h"
#include "profile/screens/avatar_item_script.h"
#include "profile/screens/emoji_screen_script.h"
#include "profile/screens/player_profile_icon_script.h"
#include "profile/screens/player_profile_script.h"
#include "screen_fixture.h"

namespace tarn::testing {
namespace {

// Checks the profile rules mostly through the screens a player uses: taps and text fields drive
// the scene, then PlayerProfile and the store are read back. FirstRunTest opens the menu without a
// profile and makes one through Confirm, which starts it with 700 coins. StoredProfileTest writes
// an older profile before Start, because the menu judges and mends it while starting.
// EmojiPanelTest opens its panel from a gallery scene, and the avatar number test needs no engine.
TEST(AvatarNumberTest, TheNumberAfterTheUnderscore) {
  EXPECT_EQ(AvatarItemScript::AvatarNumber("UserIcon_05"), 5);
  EXPECT_EQ(AvatarItemScript::AvatarNumber("UserIcon_12"), 12);
  // Without digits after an underscore, or with anything left over behind them, there is no number
  // at all, so "UserIcon_5a" does not pass as 5.
  EXPECT_EQ(AvatarItemScript::AvatarNumber("UserIcon"), std::nullopt);
  EXPECT_EQ(AvatarItemScript::AvatarNumber("UserIcon_"), std::nullopt);
  EXPECT_EQ(AvatarItemScript::AvatarNumber("UserIcon_5a"), std::nullopt);
}

class FirstRunTest : public ScreenTest {
 protected:
  // The fixture's constructor has emptied the store by now, so the menu starts without a profile
  // and the privacy screen has to be closed before the name screen can be used.
  void SetUp() override {
    Start("MainMenu");
    Tap("m_PrivacyOkButton");
    Frames(2);  // the avatars listed as the screen opened start taking taps
  }
  // Types a name and confirms; the alert's message, or "" when the profile was made.
  std::string Confirm(const std::string& name) {
    Get<UIInput>("m_PlayerInput")->SetValue(name);
    Tap("avatarNickNameScript/m_CloseButton");
    const ui::Alert* alert = OpenAlert();
    if (!alert) return "";
    EXPECT_EQ(alert->title, "Alert");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"Ok"});
    // Copied before the press, because the alert belongs to the UI system and need not outlive the
    // press of its button.
    const std::string message = alert->message;
    PressAlert("Ok");
    return message;
  }
};

TEST_F(FirstRunTest, RefusedNamesStoreNothing) {
  // One row for each refusal. The third name is four bytes long and still too short, so the length
  // is counted in characters and not in bytes.
  const std::pair<const char*, const char*> refused[] = {
      {"", "Please enter a name!"},
      {"ab", "Name must be more than 3 characters!"},
      {"\xC3\xA4\xC3\xB6", "Name must be more than 3 characters!"},
      {"ab,c", "Name can hold only letters, digits and spaces!"},
      {"Ravi  K", "Spaces go only between words, one at a time!"},
      {"c\xD0\xBEp", "Name must use the letters of one alphabet!"}};
  for (const auto& [name, message] : refused) {
    EXPECT_EQ(Confirm(name), message) << name;
    EXPECT_FALSE(PlayerProfile::isProfileInit());
    // The store is asked as well as PlayerProfile, so a name or id written before the refusal
    // would be caught.
    EXPECT_FALSE(SettingsStore().HasKey("PlayerName"));
    EXPECT_FALSE(SettingsStore().HasKey("PlayerId"));
    // The screen stays open after a refusal, and the next row types into it again.
    EXPECT_TRUE(At("avatarNickNameScript")->activeSelf());
  }
}

TEST_F(FirstRunTest, AcceptedNameMakesTheIdOfThatNameAndSixDigits) {
  EXPECT_EQ(Confirm("abc"), "");
  EXPECT_TRUE(PlayerProfile::isProfileInit());
  EXPECT_EQ(PlayerProfile::PlayerName(), "abc");
  const std::string id = PlayerProfile::PlayerUID();
  // Three characters of the name and six digits make 9. The size is asserted because std::stoi
  // below throws when no digits follow the name.
  ASSERT_EQ(id.size(), 9u);
  EXPECT_EQ(id.substr(0, 3), "abc");
  const int digits = std::stoi(id.substr(3));
  // A lower bound of 100000 rules out a leading zero, so the number always fills its six places.
  EXPECT_GE(digits, 100000);
  EXPECT_LE(digits, 999998);
  EXPECT_FALSE(At("avatarNickNameScript")->activeSelf());
  EXPECT_EQ(Get<UILabel>("playerProfileiConScript/lbl_PlayerName")->text, "abc");
}

TEST_F(FirstRunTest, AvatarIsTheFirstVisibleOneUntilAnotherIsTapped) {
  EXPECT_EQ(PlayerProfile::AvatarIndex(), 1);
  // The choice counts as soon as it is tapped, before the name is confirmed. Index 7 and the
  // sprite name "UserIcon_07" are two forms of it.
  Tap("avatarNickNameScript/UserIcon_07/m_Bg");
  EXPECT_EQ(PlayerProfile::AvatarIndex(), 7);
  EXPECT_EQ(Confirm("Mira"), "");
  EXPECT_EQ(PlayerProfile::AvatarName(), "UserIcon_07");
  EXPECT_EQ(Get<UISprite>("playerProfileiConScript/m_PlayerIcon")->spriteName, "UserIcon_07");
}

TEST_F(FirstRunTest, RenamingOnTheBadgeAndThePanelNeverChangesThePlayerId) {
  ASSERT_EQ(Confirm("abc"), "");
  const std::string id = PlayerProfile::PlayerUID();
  auto* badge = Get<PlayerProfileiConScript>("playerProfileiConScript");
  // The same name, an empty one, one too short and one with a comma come before the good one, so
  // the id is tested against refused renames as well as an accepted one.
  for (const char* name : {"abc", "", "xy", "x,y", "Ravi"}) {
    Tap("playerProfileiConScript/m_EditNameButton");
    badge->InputName->SetValue(name);
    badge->InputName->Submit();
    // Not each name brings up an alert, and an open one must go before the next tap, which is
    // hit-tested. The button here reads "OK", where the first-run alert has "Ok".
    if (OpenAlert()) PressAlert("OK");
  }
  EXPECT_EQ(PlayerProfile::PlayerName(), "Ravi");

  Tap("playerProfileiConScript");
  auto* panel = Get<PlayerProfileScript>("playerProfileScript");
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  for (const char* name : {"Ravi", "Mi", "Mira"}) {
    // One button both opens the field and confirms it, and its label tells which comes next. If a
    // refused name such as "Mi" leaves the field open, a further tap here would confirm instead of
    // opening it.
    if (panel->lbl_EditName->text == "Edit") Tap("playerProfileScript/m_EditNameButton");
    panel->InputName->SetValue(name);
    Tap("playerProfileScript/m_EditNameButton");
  }
  EXPECT_EQ(PlayerProfile::PlayerName(), "Mira");
  // The rename was made on the panel, so the badge has to follow it.
  EXPECT_EQ(badge->lbl_PlayerName->text, "Mira");
  EXPECT_EQ(PlayerProfile::PlayerUID(), id);
}

TEST_F(FirstRunTest, RewardedVideosAddFiftyCoinsEachAndAFailedOneNone) {
  ASSERT_EQ(Confirm("abc"), "");
  auto* badge = Get<PlayerProfileiConScript>("playerProfileiConScript");
  GameObject* hud = At("hud_Coin");
  badge->VideoCallBack(true);
  // The reward is stored at once, 700 + 50 = 750, while the label waits for the animation. Code
  // that needs the balance must read PlayerProfile, not the label.
  EXPECT_EQ(PlayerProfile::Coins(), 750);
  EXPECT_EQ(badge->lbl_Coins->text, "700");  // the balance before the reward, until the coins fly
  Seconds(1.1);
  EXPECT_EQ(hud->childCount(), 11u);  // the label and ten coins
  Seconds(2.5);
  EXPECT_EQ(hud->childCount(), 1u);
  EXPECT_EQ(badge->lbl_Coins->text, "750");

  badge->VideoCallBack(true);
  EXPECT_EQ(PlayerProfile::Coins(), 800);
  // The failed video arrives while the coins of the second reward are still due to fly. It must
  // neither add coins nor take back the 50 just given.
  badge->VideoCallBack(false);
  ASSERT_NE(OpenAlert(), nullptr);
  EXPECT_EQ(OpenAlert()->message, "Better luck next time!");
  PressAlert("Ok");
  EXPECT_EQ(PlayerProfile::Coins(), 800);
  // As long as the two waits of the first reward together, 1.1 + 2.5 s, after which the label has
  // caught up.
  Seconds(3.6);
  EXPECT_EQ(badge->lbl_Coins->text, "800");
}

TEST_F(FirstRunTest, FreeCoinsButtonIsGreyAndInertWithoutARewardedVideo) {
  ASSERT_EQ(Confirm("abc"), "");
  Seconds(4.5);  // the readiness check repeats every 2 s
  auto* badge = Get<PlayerProfileiConScript>("playerProfileiConScript");
  EXPECT_EQ(badge->m_FreeCoinButton->GetComponent<UISprite>()->color, Color::Grey(0.4f));
  EXPECT_FALSE(badge->boxColliderFreeCoin->enabled());
  const Vector3 at = badge->m_FreeCoinButton->gameObject()->WorldPosition();
  // Tap cannot be used here, since it asserts that the object is hit. With its collider disabled
  // the button must not be found even at its own position.
  EXPECT_NE(ui::UiSystem::Shared().HitTest({at.x, at.y}), badge->m_FreeCoinButton->gameObject());
  EXPECT_EQ(PlayerProfile::Coins(), 700);
}

// A profile stored before the identity rule: a name the rule refuses is asked for once more on
// the badge, and a good name with an id the chat refuses only has its id mended; coins, avatar
// and friends stay.
class StoredProfileTest : public ScreenTest {
 protected:
  // Writes through PlayerProfile's setters and so past the checks of the name screen, which lets a
  // test store a name or id that those would refuse. The profile is marked as made and the privacy
  // screen as not to be shown, so that the menu treats the player as a returning one. Call it
  // before Start.
  void Store(const std::string& name, const std::string& id) {
    PlayerProfile::PlayerName(name);
    PlayerProfile::isProfileInit(true);
    PlayerProfile::PlayerUID(id);
    PlayerProfile::Coins(1234);
    PlayerProfile::AvatarIndex(7);
    PlayerProfile::IsShowPrivacy(false);
  }
};

TEST_F(StoredProfileTest, ANameThatBreaksTheRuleIsAskedForAgain) {
  Store("Ravi,K", "Ravi,K483920");
  PlayerProfile::AddFriend("bob654321");
  // Adding a friend opens an alert of its own. It is closed here so that the one found after Start
  // is the request for a new name.
  PressAlert("OK");
  Start("MainMenu");
  ASSERT_NE(OpenAlert(), nullptr);
  EXPECT_EQ(OpenAlert()->message,
            "Please choose a new name. Name can hold only letters, digits and spaces!");
  PressAlert("OK");
  auto* badge = Get<PlayerProfileiConScript>("playerProfileiConScript");
  ASSERT_TRUE(badge->InputName->gameObject()->activeSelf());
  badge->InputName->SetValue("Ravi K");
  badge->InputName->Submit();
  EXPECT_EQ(OpenAlert(), nullptr);
  EXPECT_EQ(PlayerProfile::PlayerName(), "Ravi K");
  // The six digits survive and the part before them is made anew: "Ravi,K483920" becomes "RaviK"
  // from the new name without its blank, then "483920".
  EXPECT_EQ(PlayerProfile::PlayerUID(), "RaviK483920");
  EXPECT_EQ(PlayerProfile::Coins(), 1234);
  EXPECT_EQ(PlayerProfile::AvatarIndex(), 7);
  EXPECT_EQ(PlayerProfile::FriendsList(), std::vector<std::string>{"bob654321"});
  // An empty request means that nothing is left to ask for, so the player is not asked again.
  EXPECT_EQ(PlayerProfile::RenameRequest(), "");
}

TEST_F(StoredProfileTest, AGoodNameWithABadIdKeepsItsDigitsWithoutAWord) {
  const struct {
    const char* name;
    const char* id;
    const char* mended;
  } cases[] = {
      {"Ravi K", "Ravi K483920", "RaviK483920"},  // the first name without its blank
      {"Ravi K", "R,K483920", "RaviK483920"},     // else the name as it is now
      {"abc",
       "abc\xE2\x80\x8B"
       "483920",
       "abc483920"},  // a zero-width space dropped
  };
  for (const auto& c : cases) {
    // Rewrites name, id and coins for each row, so nothing mended in the row before carries over.
    Store(c.name, c.id);
    Start("MainMenu");
    EXPECT_EQ(OpenAlert(), nullptr) << c.id;
    EXPECT_EQ(PlayerProfile::PlayerName(), c.name);
    EXPECT_EQ(PlayerProfile::PlayerUID(), c.mended) << c.id;
    EXPECT_EQ(PlayerProfile::Coins(), 1234);
  }
}

// ---------------------------------------------------------------------------------------------

class EmojiPanelTest : public ScreenTest {
 protected:
  void SetUp() override {
    Start("PanelGallery");
    Tap("m_EmojiButton");
    Frames(1);
  }
};

TEST_F(EmojiPanelTest, SixCoinsAreNotEnoughAndSevenAreKept) {
  auto* panel = Get<EmojiScreenScript>("emojiScreenScript");
  std::vector<std::string> picked;
  panel->_EmojiCallBack = {nullptr, [&](const std::string& name) { picked.push_back(name); }};

  // The price is 7, so 6 and 7 are the two sides of the limit.
  PlayerProfile::Coins(6);
  Tap("emojiScreenScript/Emoji_Happy");
  ASSERT_NE(OpenAlert(), nullptr);
  EXPECT_EQ(OpenAlert()->title, "");
  EXPECT_EQ(OpenAlert()->message, "Not enough coin!");
  PressAlert("Ok");
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(picked.empty());

  PlayerProfile::Coins(7);
  // The refusal closed the panel, so it is opened again directly rather than through the gallery's
  // button.
  panel->gameObject()->SetActive(true);
  Tap("emojiScreenScript/Emoji_Goat");
  EXPECT_EQ(OpenAlert(), nullptr);
  EXPECT_EQ(picked, std::vector<std::string>{"Emoji_Goat"});
  // The balance is checked but not charged by the panel: a pick with exactly 7 coins leaves 7.
  EXPECT_EQ(PlayerProfile::Coins(), 7);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(EmojiPanelTest, ListsTheVisibleEmojisSizedToAHundredWithThePrice) {
  auto* panel = Get<EmojiScreenScript>("emojiScreenScript");
  ASSERT_EQ(panel->listEmojis.size(), 16u);
  EXPECT_EQ(panel->listEmojis[0]->name(), "Emoji_Happy");
  for (const Ref<GameObject>& item : panel->listEmojis) {
    const auto* sprite = item->GetComponent<UISprite>();
    EXPECT_EQ(sprite->spriteName, item->name());
    // The longer side is brought to 100, so a wide emoji is 100 wide and a tall one 100 high.
    EXPECT_FLOAT_EQ(std::max(sprite->width, sprite->height), 100);
  }
  EXPECT_EQ(panel->lbl_Msg->text, "7 Coin's");
}

}  // namespace
}  // namespace tarn::testing
