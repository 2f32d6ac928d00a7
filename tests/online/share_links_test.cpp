// The share links: the message texts are fixed, and what the player typed is encoded so that it
// cannot end the message or start another parameter of the link.
#include <gtest/gtest.h>

#include "online/share_links.h"

namespace tarn {
namespace {

constexpr const char* kStore =
    "https%3A%2F%2Fapps.tarn-games.example%2Fdetails%3Fid%3Dorg.tarngames.tarn";

TEST(ShareLinks, EncodingKeepsWhatIsSafeAndEscapesTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"alice", "alice"},           {"Al-ce_9.~", "Al-ce_9.~"}, {"a b", "a+b"},
      {"a&b=c#d", "a%26b%3Dc%23d"}, {"50%+", "50%25%2B"},       {"\xC3\xBC", "%C3%BC"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(ShareLinks::UrlEncode(text), encoded);
}

TEST(ShareLinks, TheTwoMessages) {
  EXPECT_EQ(ShareLinks::GameId("alice", "48213"),
            std::string("sms:?body=Hey%21+I+am+alice%0D%0A%0D%0AI+want+to+play+%E2%80%9CTarn+16%E2%"
                        "80%9D+challenge+with+you.%0D%0AGame+Id+%3A+48213%0D%0A%0D%0A") +
                kStore);
  EXPECT_EQ(ShareLinks::PlayerId("alice", "alice123456"),
            std::string("sms:?body=Hey%21+I+am+alice%0D%0A%0D%0AMy+player+ID+is+%22alice123456%22%"
                        "2C+add+this+ID+in+your+friends+list%0D%0A%0D%0A") +
                kStore);
  // A name that would otherwise cut the message short stays inside it.
  EXPECT_EQ(ShareLinks::PlayerId("a&b#c", "ab123456").find("a&b"), std::string::npos);
  EXPECT_NE(ShareLinks::PlayerId("a&b#c", "ab123456").find("I+am+a%26b%23c%0D%0A"),
            std::string::npos);
}

}  // namespace
}  // namespace tarn
