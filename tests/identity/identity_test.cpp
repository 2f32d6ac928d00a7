// The identity rule: which names pass and what each refusal says, the id made of a name, and the
// keys under which ids that look alike are one.
#include "identity/identity.h"

#include <gtest/gtest.h>

namespace tarn::identity {
namespace {

TEST(Identity, NamesAndTheirFaults) {
  const struct {
    const char* name;
    NameFault fault;
  } cases[] = {
      {"", NameFault::Empty},
      {"ab", NameFault::TooShort},
      {"a b", NameFault::TooShort},               // blanks are no characters of the id
      {"\xC3\xA4\xC3\xB6", NameFault::TooShort},  // two letters in four bytes
      {"abc", NameFault::None},
      {"Ravi K", NameFault::None},
      {"Ravi Kumar Sharma", NameFault::None},
      {"J\xC3\xBCrgen", NameFault::None},                         // Jürgen
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", NameFault::None},      // Иван
      {"\xE0\xA4\xB0\xE0\xA4\xB5\xE0\xA4\xBF", NameFault::None},  // रवि, with its vowel sign
      {"\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", NameFault::None},  // 王小明
      {"abcdefghijklmnopqrst", NameFault::None},
      {"abcdefghijklmnopqrstu", NameFault::TooLong},
      {"abcdefghij klmnopqrst", NameFault::TooLong},
      {" Ravi", NameFault::BadBlanks},
      {"Ravi ", NameFault::BadBlanks},
      {"Ravi  K", NameFault::BadBlanks},
      {"Ravi\tK", NameFault::BadCharacter},
      {"ab,c", NameFault::BadCharacter},
      {"ab\ncd", NameFault::BadCharacter},
      {"ab\x7F"
       "cd",
       NameFault::BadCharacter},
      {"abc\xE2\x80\x8B", NameFault::BadCharacter},  // zero-width space
      {"\xE2\x80\xAE"
       "abc",
       NameFault::BadCharacter},  // right-to-left override
      {"\xEF\xBB\xBF"
       "abc",
       NameFault::BadCharacter},  // byte order mark
      {"ab\xE2\x80\xA8"
       "cd",
       NameFault::BadCharacter},  // line separator
      {"ab\xE2\x80\xA9"
       "cd",
       NameFault::BadCharacter},  // paragraph separator
      {"ab\xC2\xA0"
       "cd",
       NameFault::BadCharacter},                 // no-break space
      {"abc\xCC\x81", NameFault::BadCharacter},  // a combining accent
      {"\xE0\xA4\xBF"
       "abc",
       NameFault::BadCharacter},  // a vowel sign with no letter
      {"ab\xC0\xAF"
       "c",
       NameFault::BadCharacter},                 // an over-long '/'
      {"abc\xE2\x80", NameFault::BadCharacter},  // cut in the middle of a character
      {"c\xD0\xBEp", NameFault::MixedScripts},   // a Cyrillic o among Latin letters
      {"Ivan \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", NameFault::MixedScripts},
      {"bob 2024", NameFault::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckName(c.name), c.fault) << c.name;
    EXPECT_EQ(Message(c.fault).empty(), c.fault == NameFault::None) << c.name;
  }
  EXPECT_EQ(Message(NameFault::TooShort), "Name must be more than 3 characters!");
  EXPECT_EQ(Message(NameFault::Empty), "Please enter a name!");
}

TEST(Identity, LengthInCharacters) {
  EXPECT_EQ(Length(""), 0u);
  EXPECT_EQ(Length("Ravi Kumar"), 10u);
  EXPECT_EQ(Length("\xC3\xA4\xC3\xB6"), 2u);
  EXPECT_EQ(Length("\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E"), 3u);
}

TEST(Identity, TheIdIsTheNameWithoutBlanksAndSixDigits) {
  EXPECT_EQ(MakeId("abc", 483920), "abc483920");
  EXPECT_EQ(MakeId("Ravi K", 483920), "RaviK483920");
  EXPECT_EQ(WithNumber("RaviK483920", 100001), "RaviK100001");
  // The longest names of the widest letters still make ids the wire carries.
  const std::string longest = MakeId(std::string(20, 'x'), 999998);
  EXPECT_TRUE(IsValidId(longest));
  std::string han;
  for (int i = 0; i < 20; ++i) han += "\xE7\x8E\x8B";
  EXPECT_TRUE(IsValidId(MakeId(han, 999998)));
  EXPECT_LE(MakeId(han, 999998).size(), kMaxIdBytes);
}

TEST(Identity, ValidIds) {
  const struct {
    const char* id;
    bool valid;
  } cases[] = {
      {"abc483920", true},
      {"RaviK483920", true},
      {"Ravi K483920", false},
      {"ab483920", false},
      {"abc48392", false},
      {"abc48392x", false},
      {"abc", false},
      {"483920", false},
      {"", false},
      {"c\xD0\xBEp123456", false},
      {"cop\xE2\x80\x8B"
       "123456",
       false},
      {"bob2024123456", true},
      {"abc,d123456", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidId(c.id), c.valid) << c.id;
}

TEST(Identity, IdsThatLookAlikeShareAKey) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"cop123456", "COP123456", true},
      {"cop123456",
       "\xD1\x81\xD0\xBE\xD1\x80"
       "123456",
       true},  // Cyrillic сор
      {"cop123456",
       "\xD0\xA1\xD0\x9E\xD0\xA0"
       "123456",
       true},  // Cyrillic СОР
      {"nope123456",
       "\xCE\xBD\xCE\xBF\xCF\x81\xCE\xB5"
       "123456",
       true},  // Greek νορε
      {"cop123456", "c0p123456", true},
      {"al1ce123456", "allce123456", true},
      {"Ian123456", "lan123456", true},
      {"\xD5\xB0\xD6\x85\xD5\xBD"
       "123456",
       "hou123456", true},  // Armenian հօս
      {"JURGEN123456", "jurgen123456", true},
      {"J\xC3\x9CRGEN123456", "j\xC3\xBCrgen123456", true},  // Ü and ü
      {"cop123456", "cop123457", false},
      {"cop100000", "copoooooo", false},  // the digits are read as digits
      {"abc123456", "abd123456", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IdKey(c.a) == IdKey(c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace tarn::identity
