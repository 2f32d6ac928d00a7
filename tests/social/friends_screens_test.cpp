// The friends screens: adding by id with its refusals, deleting with either answer, the status
// colours of the rows, the empty list, and invite mode with its feedback.
#include <gtest/gtest.h>

#include "social_fixture.h"

namespace tarn::testing {
namespace {

using FriendsScreensTest = SocialTest;

// Compares channel by channel with a tolerance of 0.01, so float rounding in a colour doesn't fail
// a test; what names the row or step in the failure text.
void ExpectColor(Color actual, Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 0.01) << what;
  EXPECT_NEAR(actual.g, expected.g, 0.01) << what;
  EXPECT_NEAR(actual.b, expected.b, 0.01) << what;
  EXPECT_NEAR(actual.a, expected.a, 0.01) << what;
}

// The cases run in order on one running scene and build on each other: the second bob123456 is
// refused because the first was added, and Bob123456 then passes because only its case differs. On
// length, the eight characters of bob12345 are too few and the nine of bob123456 are enough.
TEST_F(FriendsScreensTest, AddFriendAcceptsOnlyAnotherPlayersIdAndAnswersEachRefusal) {
  // One id as typed and the alert it must raise. The button's text is part of the expectation, and
  // Ok, Okay and OK are three different answers, so PressAlert needs the exact spelling.
  struct Case {
    std::string typed;
    std::string title, message, button;
    bool added;
  };
  const std::vector<Case> cases = {
      {"", "Alert", "Please enter a valid player id!", "Ok", false},
      {"bob12345", "Alert", "Name must be more than 9 characters!", "Ok", false},
      {kMe, "", "Please enter a valid player id!", "Okay", false},
      {"bobby12a456", "", "Please enter a valid player id!", "Okay", false},
      {"bob123456", "", "Add successful.", "OK", true},
      {"bob123456", "", "This player is already your friend.", "Ok", false},
      {"Bob123456", "", "Add successful.", "OK", true},   // ids differ by case
      {"dora+12345", "", "Add successful.", "OK", true},  // a sign before the digits passes
      {"eve  12345", "", "Add successful.", "OK", true},  // so do blanks
  };
  StartAs(kMe);
  // Grows by one id with each accepted case, so after every case the whole list is compared, order
  // included, and a refusal that still stored something would show.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    Tap("addShowFriendManagerScript/m_AddFriendButton");
    ASSERT_TRUE(Showing(screens.addFriendScreen->gameObject())) << c.typed;
    UIInput* input = screens.addFriendScreen->m_AddPlayerIdInput.get();
    // From the second round on this also proves that the text typed in the round before is gone.
    EXPECT_EQ(input->value, "") << "the panel opens empty";
    EXPECT_EQ(input->defaultText, "enter friend ID");
    EXPECT_TRUE(input->isSelected());
    input->SetValue(c.typed);
    Tap("m_AddFriendScreen/m_AddButton");
    const ui::Alert* alert = OpenAlert();
    ASSERT_NE(alert, nullptr) << c.typed;
    EXPECT_EQ(alert->title, c.title) << c.typed;
    EXPECT_EQ(alert->message, c.message) << c.typed;
    EXPECT_EQ(alert->buttons, std::vector<std::string>{c.button}) << c.typed;
    PressAlert(c.button);
    // Pressing the button must leave nothing behind; a second alert would also be taken for the
    // next case's answer.
    EXPECT_EQ(OpenAlert(), nullptr) << "one alert for " << c.typed;
    if (c.added) expected.push_back(c.typed);
    EXPECT_EQ(PlayerProfile::FriendsList(), expected) << c.typed;
    // A refusal leaves the panel open; an add closes it.
    EXPECT_EQ(Showing(screens.addFriendScreen->gameObject()),
              !c.added && c.message != "This player is already your friend.")
        << c.typed;
    // Each round starts from the add button, so a panel left open by a refusal is closed here.
    // After an add or the duplicate it is closed already and there is nothing to tap.
    if (Showing(screens.addFriendScreen->gameObject())) Tap("m_AddFriendScreen/m_ClosedButton");
  }
  EXPECT_EQ(SettingsStore().GetString("PlayerFriendsList"),
            "bob123456,Bob123456,dora+12345,eve  12345");
  // The list refreshed after each add, one row per friend.
  EXPECT_EQ(screens.showFriendScreen->friendsList, expected);
}

// Two friends are needed: the first deletion shows that the remaining row moves up, the second
// shows what happens when the list runs empty.
TEST_F(FriendsScreensTest, DeleteAsksFirstAndCancelKeepsTheFriend) {
  AddFriends({"bob123456", "carol654321"});
  StartAs(kMe);
  ShowList();
  ASSERT_NE(Row("bob123456"), nullptr);
  // Taken before any deletion, as the reference for the check that carol's row moves up; a larger
  // y is higher on the screen.
  const float carolTop = Row("carol654321")->transform().localPosition.y;

  Tap("bob123456/m_DeleteButton");
  ASSERT_NE(OpenAlert(), nullptr);
  EXPECT_EQ(OpenAlert()->title, "Delete");
  EXPECT_EQ(OpenAlert()->message, "Do you want to delete this friend!");
  EXPECT_EQ(OpenAlert()->buttons, (std::vector<std::string>{"Yes", "Cancel"}));
  PressAlert("Cancel");
  // Gives a wrongly started deletion time to take effect before the checks that nothing changed.
  Seconds(1);
  EXPECT_EQ(OpenAlert(), nullptr);
  EXPECT_EQ(PlayerProfile::FriendsList(), (std::vector<std::string>{"bob123456", "carol654321"}));
  EXPECT_TRUE(Showing(Row("bob123456")->gameObject()));

  Tap("bob123456/m_DeleteButton");
  // Yes closes the question and brings up a second alert that reports the result, so two presses
  // are needed before the screen is free again.
  PressAlert("Yes");
  ASSERT_NE(OpenAlert(), nullptr);
  EXPECT_EQ(OpenAlert()->message, "Deleted successful.");
  PressAlert("OK");
  EXPECT_EQ(PlayerProfile::FriendsList(), std::vector<std::string>{"carol654321"});
  EXPECT_EQ(SettingsStore().GetString("PlayerFriendsList"), "carol654321");
  EXPECT_EQ(screens.showFriendScreen->friendsList, std::vector<std::string>{"carol654321"});
  // The list and the store are checked at once, but the row object only after a short wait, since
  // it needn't be gone in the moment of the tap.
  Seconds(0.2);
  EXPECT_EQ(Row("bob123456"), nullptr) << "the row is destroyed";
  // The list closes up: carol's row takes the first place.
  EXPECT_GT(Row("carol654321")->transform().localPosition.y, carolTop);
  EXPECT_FALSE(Showing(screens.showFriendScreen->lbl_NoFriend->gameObject()));

  Tap("carol654321/m_DeleteButton");
  PressAlert("Yes");
  PressAlert("OK");
  // With the last friend gone the key itself is removed, rather than left behind with an empty
  // value.
  EXPECT_FALSE(SettingsStore().HasKey("PlayerFriendsList"));
  EXPECT_TRUE(Showing(screens.showFriendScreen->lbl_NoFriend->gameObject()));
}

TEST_F(FriendsScreensTest, WithNoFriendsOnlyTheEmptyListLabelShows) {
  StartAs(kMe);
  ShowList();
  EXPECT_TRUE(Showing(screens.showFriendScreen->lbl_NoFriend->gameObject()));
  EXPECT_EQ(screens.showFriendScreen->table->gameObject()->childCount(), 0u);
  EXPECT_FALSE(Showing(screens.showFriendScreen->m_InviteAllFriendButton->gameObject()));
  EXPECT_EQ(screens.showFriendScreen->lbl_Header->text, "Friends");
}

// Feeds status numbers straight into the list screen, without a chat service, and looks at the
// row's dot after each one.
TEST_F(FriendsScreensTest, RowsTakeTheColoursOfOfflineOnlineAndPlayingAndKeepThemOtherwise) {
  AddFriends({"bob123456", "carol654321"});
  StartAs(kMe);
  ShowList();
  FriendPrefabScript* bob = Row("bob123456");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->lbl_Name->text, "bob");
  EXPECT_EQ(bob->lbl_Id->text, "ID : bob123456");
  ExpectColor(Dot("bob123456"), kGrey, "a new row");

  struct Step {
    int status;
    Color expected;
  };
  // Order matters here. Statuses 1, 4 and 5 must keep the colour, so they follow 6: yellow is
  // neither the grey of a new row nor the green of 2. The closing 2 leaves bob green for the check
  // after the loop.
  const std::vector<Step> steps = {{2, kGreen},  {3, kGreen},  {6, kYellow}, {1, kYellow},
                                   {4, kYellow}, {5, kYellow}, {0, kGrey},   {2, kGreen}};
  for (const Step& step : steps) {
    screens.showFriendScreen->StatusUpdate("bob123456", step.status, false, nullptr);
    ExpectColor(Dot("bob123456"), step.expected, "after status " + std::to_string(step.status));
    ExpectColor(Dot("carol654321"), kGrey, "another friend's row");
  }
  // Status 6 would paint a row yellow, so bob still being green shows that the update reached no
  // wrong row.
  screens.showFriendScreen->StatusUpdate("nobody123456", 6, false, nullptr);
  ExpectColor(Dot("bob123456"), kGreen, "an update for an id without a row");
}

// A friend's id may have come from an opponent's device.
TEST_F(FriendsScreensTest, ARowShowsTheIdWithoutControlOrDirectionCharacters) {
  const std::string id = "mal\u202Eo\x1Bry\u200F123456";
  AddFriends({id});
  StartAs(kMe);
  ShowList();
  // The row is found under the raw id; only the two labels drop the special characters, so the id
  // itself stays usable as a key.
  FriendPrefabScript* row = Row(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->lbl_Name->text, "malory");
  EXPECT_EQ(row->lbl_Id->text, "ID : malory123456");
}

TEST_F(FriendsScreensTest, ARowMadeAfterAnUpdateStartsInTheColourOfTheLatestUpdateOnly) {
  AddFriends({"bob123456", "carol654321", "dan111111"});
  StartAs(kMe);
  // Has to be in place before ShowList, because the colours checked are the ones the rows start
  // with. Only carol has an entry, and she stands between two friends who must stay grey.
  PlayerProfile::dicLastFriendsStatus = {{"carol654321", 6}};
  ShowList();
  ExpectColor(Dot("bob123456"), kGrey, "bob");
  ExpectColor(Dot("carol654321"), kYellow, "carol, the latest update");
  ExpectColor(Dot("dan111111"), kGrey, "dan");
}

// Bob's row is made by the first ShowList in normal mode and carol's by the second in invite mode.
// A row keeps the buttons it was made with, so both kinds stand in one list.
TEST_F(FriendsScreensTest, InviteModeRowsInviteWithFeedbackWhileOlderRowsKeepTheirDeleteButton) {
  AddFriends({"bob123456"});
  StartAs(kMe);
  ShowList();
  Tap("m_ShowFriendScreen/m_ClosedButton");
  AddFriends({"carol654321"});
  screens.showFriendScreen->UpdateHeaderTextForInvite();
  screens.showFriendScreen->NetRoomId = "48213";
  ShowList();
  EXPECT_EQ(screens.showFriendScreen->lbl_Header->text, "Invite Friend");
  EXPECT_TRUE(Showing(screens.showFriendScreen->m_InviteAllFriendButton->gameObject()));
  FriendPrefabScript* bob = Row("bob123456");
  FriendPrefabScript* carol = Row("carol654321");
  EXPECT_TRUE(Showing(bob->m_DeleteButton->gameObject()));
  EXPECT_FALSE(Showing(bob->m_SendInviteButton->gameObject()));
  EXPECT_FALSE(Showing(carol->m_DeleteButton->gameObject()));
  EXPECT_TRUE(Showing(carol->m_SendInviteButton->gameObject()));

  UISprite* button = carol->m_SendInviteButton->GetComponent<UISprite>();
  UISprite* mark = carol->m_TickMark.get();
  EXPECT_EQ(mark->alpha(), 0);
  Tap("carol654321/m_SendInviteButton");
  EXPECT_EQ(button->alpha(), 0);
  EXPECT_EQ(mark->alpha(), 1);
  EXPECT_TRUE(carol->m_SendInviteButton->isEnabled()) << "tappable during the fade";
  // The checks fall at 1.9, 2.5, 3.5 and 4.1 seconds after the tap. They fit a mark that stays
  // full for two seconds and fades during the third, and a button that returns during the fourth:
  // 2.5 is half of one fade, 3.5 half of the other.
  Seconds(1.9);
  EXPECT_EQ(mark->alpha(), 1);
  Seconds(0.6);
  EXPECT_NEAR(mark->alpha(), 0.5, 0.05) << "halfway through the mark's fade";
  EXPECT_EQ(button->alpha(), 0);
  Seconds(1.0);
  EXPECT_EQ(mark->alpha(), 0);
  EXPECT_NEAR(button->alpha(), 0.5, 0.05) << "halfway through the button's return";
  Seconds(0.6);
  EXPECT_EQ(button->alpha(), 1);
}

// Needs no scene, as the parser is a static function of the text alone.
TEST(FriendIdTest, TheDigitsPartParsesAsADecimalIntegerWithBlanksAndASign) {
  for (const char* good : {"123456", " 12345", "12345 ", "+12345", "-12345", "\t1234\n", "000000"})
    EXPECT_TRUE(AddFriendScreen::ParsesAsInteger(good)) << good;
  // Refused are texts without a digit, a blank or letter among the digits, a second sign, a
  // decimal point and a hex prefix.
  for (const char* bad :
       {"", "      ", "+", "12a456", "12 456", "--1234", "+-1234", "1.2345", "0x1234"})
    EXPECT_FALSE(AddFriendScreen::ParsesAsInteger(bad)) << bad;
}

}  // namespace
}  // namespace tarn::testing
