/*
 * Checks how text sent by others is filtered before a label shows it: a table pairs text as sent
 * with text as shown, one kind of character or byte fault to a row, and a last check cuts a run of
 * wide characters.
 */
#include "profile/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

using namespace std::string_literals;

TEST(ShownText, KeepsWhatALabelCanShowAndDropsWhatWouldHideOrReorderIt) {
  struct Row {
    const char* what;
    std::string sent, shown;
  };
  // Some literals are split because a hex escape swallows every hex digit after it: "\x07c" would
  // be one escape. The s suffix keeps the text after a null.
  const std::vector<Row> rows = {
      {"plain", "mallory", "mallory"},
      {"letters of other scripts and emoji", "Żółw אבג 名前 😀", "Żółw אבג 名前 😀"},
      {"controls",
       "a\0b\x07"s
       "c\x1B[31md\x7F"
       "e",
       "abc[31mde"},
      {"line breaks and tabs", "a\nb\rc\td\u2028e\u2029f", "abcdef"},
      {"C1 controls", "a\u0085b\u009Bc", "abc"},
      {"direction overrides, embeddings, isolates and marks",
       "a\u202Eb\u202Ac\u2066d\u2069e\u200Ff\u061Cg", "abcdefg"},
      {"invisible format characters", "a\u200Bb\u2060c\uFEFFd\u00ADe\U000E0041f", "abcdef"},
      {"stray and truncated bytes",
       "a\x80"
       "b\xC3"
       "c\xE2\x82",
       "abc"},
      {"overlong and surrogate encodings",
       "a\xC0\xAF"
       "b\xED\xA0\x80"
       "c\xF4\x90\x80\x80",
       "abc"},
      {"cut at the cap, in characters", std::string(40, 'x'), std::string(32, 'x')},
      {"the cap counts what is kept", std::string(40, '\x01') + "name", "name"},
  };
  for (const Row& row : rows) EXPECT_EQ(ShownText(row.sent), row.shown) << row.what;
  // Each 名 is three bytes in UTF-8: 120 bytes go in, and 32 characters, 96 bytes, come out.
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "名";
  EXPECT_EQ(ShownText(wide).size(), kShownTextMaxChars * 3) << "never half a character";
}

}  // namespace
}  // namespace tarn
