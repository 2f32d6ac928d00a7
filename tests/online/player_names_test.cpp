// Player names against the real server: a name with a blank chats (its id drops the blank), and
// a new player whose id another device holds gets other digits without a word.
#include "online_steps.h"

namespace tarn::testing {
namespace {

using PlayerNames = OnlineMatch;

constexpr const char* kChatGreen = "until color m_MyChatStatus 0 1 0 1 within 10\n";

TEST_F(PlayerNames, ABlankInTheNameStillChatsAndATakenIdGetsOtherDigits) {
  a = std::make_unique<Player>("ravi", Options(41));
  ASSERT_TRUE(a->Run(EnterName("Ravi K") + "expect no-alert\n" +
                     "expect text lbl_PlayerName \"Hi! ravi k\"\n" + kChatGreen))
      << Logs();
  const std::string first = a->Text("lbl_PlayerID");
  ASSERT_EQ(first.rfind("ID : ravik", 0), 0u) << first;
  ASSERT_EQ(first.size(), std::string("ID : ravik").size() + 6) << first;

  // Another device with the same seed draws the same digits; the server refuses it that id,
  // and it chats under the same name with others.
  b = std::make_unique<Player>("ravi-too", Options(41));
  ASSERT_TRUE(b->Run(EnterName("Ravi K") + kChatGreen + "expect no-alert\n")) << Logs();
  const std::string second = b->Text("lbl_PlayerID");
  EXPECT_EQ(second.rfind("ID : ravik", 0), 0u) << second;
  EXPECT_EQ(second.size(), first.size()) << second;
  EXPECT_NE(second, first);
  ASSERT_TRUE(b->Run("expect stored PlayerId \"" + second.substr(5) + "\"\n" +
                     "tap m_NewGameButton\n"
                     "expect no-alert\n"
                     "until scene LudoInGame within 5\n"))
      << Logs();
}

}  // namespace
}  // namespace tarn::testing
