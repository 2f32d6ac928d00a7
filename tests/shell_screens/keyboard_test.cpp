// The name keyboard's rules, key by key, on the gallery of panels.
#include <gtest/gtest.h>

#include "profile/screens/key_board_creen.h"
#include "screen_fixture.h"

namespace tarn::testing {
namespace {

class KeyboardTest : public ScreenTest {
 protected:
  void SetUp() override {
    Start("PanelGallery");
    keyboard = Get<KeyBoardCreen>("keyBoardCreen");
    keyboard->gameObject()->SetActive(true);
    keyboard->ShowKeyBoard("UserIcon_04", "",
                           {nullptr, [this](const std::string& name) { answers.push_back(name); }});
    Seconds(0.6);
  }
  // Keys by letter ("Q" ... "M"), " " for space, "<" for delete-last, "!" for done.
  void Press(const std::string& keys) {
    for (char key : keys) {
      if (key == ' ')
        Tap("m_SpaceButton");
      else if (key == '<')
        Tap("m_CLRButton1");
      else if (key == '!')
        Tap("m_DoneButton1");
      else
        Tap(LetterKey(key));
    }
  }
  static std::string LetterKey(char letter) {
    const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int r = 0; r < 3; ++r)
      if (size_t n = rows[r].find(letter); n != std::string::npos)
        return "m_Row" + std::to_string(r + 1) + "/" + KeyBoardCreen::KeyName(int(n) + 1);
    ADD_FAILURE() << "no key " << letter;
    return {};
  }
  std::string Typed() const { return keyboard->lbl_Playername->text; }

  KeyBoardCreen* keyboard = nullptr;
  std::vector<std::string> answers;
};

TEST_F(KeyboardTest, KeysFollowTheLengthRules) {
  struct Case {
    const char* keys;
    const char* typed;
  } cases[] = {
      {" ", ""},                          // space needs a first character
      {"Q ", "Q "},                       // then adds one
      {"QWERTYUIOPAS", "QWERTYUIOPAS"},   // twelve characters
      {"QWERTYUIOPASD", "QWERTYUIOPAS"},  // the thirteenth is ignored
      {"QWERTYUIOPA ", "QWERTYUIOPA "},   // a space as the twelfth
      {"QWERTYUIOPAS ", "QWERTYUIOPAS"},  // but not as the thirteenth
      {"QW<", "Q"},                       // delete-last
      {"<<", ""},                         // on an empty name: nothing
      {"QW  E", "QW E"},                  // never two spaces in a row
  };
  for (const Case& c : cases) {
    Press(c.keys);
    EXPECT_EQ(Typed(), c.typed) << c.keys;
    while (!Typed().empty()) Press("<");
  }
  EXPECT_TRUE(answers.empty());
}

TEST_F(KeyboardTest, DoneAcceptsThreeToTwelveCharacters) {
  Press("QA!");
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(keyboard->gameObject()->activeSelf());
  Press("Z!");
  EXPECT_EQ(answers, std::vector<std::string>{"QAZ"});
  Seconds(0.5);
  EXPECT_FALSE(keyboard->gameObject()->activeSelf());

  keyboard->gameObject()->SetActive(true);
  keyboard->ShowKeyBoard("UserIcon_04", "QWERTYUIOPAS", keyboard->_Callback);
  Seconds(0.6);
  Tap("m_DoneButton2");
  EXPECT_EQ(answers.back(), "QWERTYUIOPAS");
}

// Done hands on only names the identity rule takes, and says what is wrong with the others.
TEST_F(KeyboardTest, DoneRefusesATrailingSpaceWithItsReason) {
  Press("QAZ !");
  EXPECT_TRUE(answers.empty());
  ASSERT_NE(OpenAlert(), nullptr);
  EXPECT_EQ(OpenAlert()->message, "Spaces go only between words, one at a time!");
  PressAlert("OK");
  Press("W!");
  EXPECT_EQ(answers, std::vector<std::string>{"QAZ W"});
}

TEST_F(KeyboardTest, CloseHandsOnAnEmptyNameAndSlidesAway) {
  Press("QWE");
  Tap("m_ClosedButtom");
  EXPECT_EQ(answers, std::vector<std::string>{""});
  EXPECT_EQ(keyboard->m_KeyBoardContainer->transform.localPosition, (Vector3{0, 0, 0}));
  Seconds(0.2);
  EXPECT_TRUE(keyboard->gameObject()->activeSelf());  // still sliding
  Seconds(0.2);
  EXPECT_FALSE(keyboard->gameObject()->activeSelf());
  EXPECT_EQ(keyboard->m_KeyBoardContainer->transform.localPosition, (Vector3{0, -700, 1}));
}

}  // namespace
}  // namespace tarn::testing
