// The profile lives for a whole process (static state, one shared store), so each run here is a
// probe process on a data folder: a fresh folder is a fresh install, a second run a restart.
#include "profile/player_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "runtime/storage/sqlite_store.h"
#include "storage/child_process.h"
#include "storage/temp_folder.h"

namespace tarn {
namespace {

using storage::SqliteStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the profile only through probe processes and reads the result in two ways: from the lines
// a probe prints, and from the store it leaves behind. Nothing of the profile is held in this
// process, so a value seen after a second Run came from the data folder.
class PlayerProfileTest : public ::testing::Test {
 protected:
  // The probe's path and the data folder go in front, so the folder is argv[1] and the commands
  // begin at argv[2]. An unknown command or a missing argument makes the probe return 2; that
  // fails the test here, but the lines printed so far are still handed back.
  std::vector<std::string> Run(std::vector<std::string> commands) {
    commands.insert(commands.begin(), {TARN_PROFILE_PROBE, temp_.path().string()});
    testing::Finished run = testing::RunToEnd(commands);
    EXPECT_EQ(run.exitCode, 0);
    return run.lines;
  }

  // "NAME=VALUE" lines of a probe's "profile" command.
  std::map<std::string, std::string> Profile(std::vector<std::string> commands = {}) {
    // Commands run in order, so "profile" at the end prints the state left by the ones before it,
    // in the same process.
    commands.push_back("profile");
    std::map<std::string, std::string> values;
    // Lines without '=', such as alerts, are passed over. The cut is at the first '=', so a value
    // may hold more of them.
    for (const std::string& line : Run(commands))
      if (size_t eq = line.find('='); eq != std::string::npos)
        values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
  }

  std::vector<std::string> Friends() {
    std::vector<std::string> ids;
    // A friend line is "friend=ID". On a line with no '=', npos + 1 wraps to 0 and the whole line
    // is kept, so an unexpected alert shows up in the comparison.
    for (const std::string& line : Run({"friends"})) ids.push_back(line.substr(line.find('=') + 1));
    return ids;
  }

  // The store as a later run of the game finds it.
  std::unique_ptr<SqliteStore> Stored() const {
    return std::make_unique<SqliteStore>(temp_.path());
  }

  // The index is one string of NAME:TYPE entries with commas between. In
  // "Coins:int,AvatarInder:int" the comma is at 9, so the loop stores the first entry and sets
  // start to 10; the entry after the last comma is added below the loop. An empty string gives an
  // empty set, and the order of entries is not compared.
  std::set<std::string> KeyIndex() const {
    const std::string text = Stored()->GetString("__KEYS");
    std::set<std::string> entries;
    size_t start = 0;
    for (size_t end; (end = text.find(',', start)) != std::string::npos; start = end + 1)
      entries.insert(text.substr(start, end - start));
    if (!text.empty()) entries.insert(text.substr(start));
    return entries;
  }

  // gtest builds a new fixture object for each test, so each test begins with its own folder and
  // therefore as a fresh install.
  testing::TempFolder temp_;
};

TEST_F(PlayerProfileTest, AFreshInstallReadsTheDefaultsAndStoresExactlyThreeOfThem) {
  const std::map<std::string, std::string> expected = {
      {"Coins", "700"},       {"AvatarIndex", "1"},   {"AvatarName", "UserIcon_01"},
      {"IsShowPrivacy", "1"}, {"isProfileInit", "0"}, {"PlayerName", ""},
      {"PlayerUID", ""}};
  EXPECT_EQ(Profile(), expected);

  auto store = Stored();
  // The avatar index is stored under the key "AvatarInder", although the probe prints it as
  // AvatarIndex; changing that spelling would lose the value in existing stores. Name, id and the
  // init flag are read as defaults without being written. The list is in byte order, where '_'
  // follows the capitals.
  EXPECT_EQ(store->Keys(),
            (std::vector<std::string>{"AvatarInder", "Coins", "IsShowPrivacy", "__KEYS"}));
  EXPECT_EQ(store->GetInt("Coins"), 700);
  EXPECT_EQ(store->GetInt("AvatarInder"), 1);
  EXPECT_EQ(store->GetInt("IsShowPrivacy"), 1);
  EXPECT_EQ(KeyIndex(),
            (std::set<std::string>{"Coins:int", "AvatarInder:int", "IsShowPrivacy:int"}));

  // A second run reads what the first stored, and stores nothing more.
  EXPECT_EQ(Profile(), expected);
  // Three values and the index itself.
  EXPECT_EQ(Stored()->Keys().size(), 4u);
}

TEST_F(PlayerProfileTest, ValuesWrittenInOneRunAreReadInTheNext) {
  Run({"coins", "750", "avatar", "7", "privacy", "0"});
  const auto values = Profile();
  EXPECT_EQ(values.at("Coins"), "750");
  EXPECT_EQ(values.at("AvatarIndex"), "7");
  EXPECT_EQ(values.at("AvatarName"), "UserIcon_07");
  EXPECT_EQ(values.at("IsShowPrivacy"), "0");
}

TEST_F(PlayerProfileTest, TheAvatarNameHasTwoDigitsAtLeast) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"1", "UserIcon_01"}, {"9", "UserIcon_09"}, {"10", "UserIcon_10"}, {"12", "UserIcon_12"}};
  // The runs share one folder, so each index replaces the one stored before it.
  for (const auto& [index, name] : names)
    EXPECT_EQ(Profile({"avatar", index}).at("AvatarName"), name) << index;
}

TEST_F(PlayerProfileTest, CreatingAProfileMakesTheIdFromTheNameAndSixDigits) {
  std::set<std::string> ids;
  for (const char* seed : {"1", "2", "3"}) {
    // SQLite may keep a log and a shared memory file beside the database. All three go, so that
    // each seed starts as a fresh install; remove_all accepts a file that is not there.
    std::filesystem::remove_all(temp_.path() / "settings.db");
    std::filesystem::remove_all(temp_.path() / "settings.db-wal");
    std::filesystem::remove_all(temp_.path() / "settings.db-shm");
    // The seed has to come before "create", because the id's digits are drawn while the profile is
    // created.
    const auto values = Profile({"seed", seed, "create", "abc"});
    EXPECT_EQ(values.at("PlayerName"), "abc");
    EXPECT_EQ(values.at("isProfileInit"), "1");
    const std::string& id = values.at("PlayerUID");
    // Three letters and six digits make 9. This has to be an ASSERT: on a shorter id the substr
    // and stoi calls below could throw.
    ASSERT_EQ(id.size(), 9u) << id;
    EXPECT_EQ(id.substr(0, 3), "abc");
    EXPECT_TRUE(std::all_of(id.begin() + 3, id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        << id;
    const int digits = std::stoi(id.substr(3));
    EXPECT_GE(digits, 100000);
    EXPECT_LE(digits, 999998);
    ids.insert(id);
  }
  // Three seeds need to give only two different ids, so one chance match does not fail the test.
  EXPECT_GT(ids.size(), 1u) << "the digits do not come from the generator";

  // Renaming keeps the id, in this run and the next.
  const std::string id = Profile().at("PlayerUID");
  // Here the new name and the id are read in the process that renamed; the next Profile() reads
  // both back from the store.
  EXPECT_EQ(Profile({"rename", "xyz"}).at("PlayerUID"), id);
  const auto values = Profile();
  EXPECT_EQ(values.at("PlayerName"), "xyz");
  EXPECT_EQ(values.at("PlayerUID"), id);
}

TEST_F(PlayerProfileTest, FriendsAreAddedInOrderAndDuplicatesRefusedCaseSensitively) {
  // The alert has no title, hence the two bars in a row. The button text is compared exactly too:
  // "OK" after a success, "Ok" after a refusal.
  EXPECT_THAT(Run({"add-friend", "abc483920"}), ElementsAre("alert||Add successful.|OK"));
  EXPECT_EQ(Stored()->GetString("PlayerFriendsList"), "abc483920");

  EXPECT_THAT(Run({"add-friend", "Abc483920", "add-friend", "zed100000"}),
              ElementsAre("alert||Add successful.|OK", "alert||Add successful.|OK"));
  EXPECT_EQ(Stored()->GetString("PlayerFriendsList"), "abc483920,Abc483920,zed100000");

  EXPECT_THAT(Run({"add-friend", "abc483920"}),
              ElementsAre("alert||This player is already your friend.|Ok"));
  EXPECT_EQ(Stored()->GetString("PlayerFriendsList"), "abc483920,Abc483920,zed100000");
  EXPECT_TRUE(KeyIndex().contains("PlayerFriendsList:string"));

  EXPECT_THAT(Friends(), ElementsAre("abc483920", "Abc483920", "zed100000"));
}

// Stored as it is, such an id would come back from the store as two friends.
TEST_F(PlayerProfileTest, AnIdHoldingTheSeparatorIsRefused) {
  Run({"add-friend", "abc483920"});
  // With a comma as separator, "a,b123456" would read back as "a" and "b123456".
  EXPECT_THAT(Run({"add-friend", "a,b123456", "friends"}),
              ElementsAre("alert||This player id cannot be added.|Ok", "friend=abc483920"));
  EXPECT_EQ(Stored()->GetString("PlayerFriendsList"), "abc483920");
}

TEST_F(PlayerProfileTest, DeletingTheLastFriendRemovesTheKey) {
  Run({"add-friend", "abc483920", "add-friend", "def111111", "add-friend", "ghi222222"});

  EXPECT_THAT(Run({"delete-friend", "def111111", "friends"}),
              ElementsAre("alert||Deleted successful.|OK", "friend=abc483920", "friend=ghi222222"));
  EXPECT_EQ(Stored()->GetString("PlayerFriendsList"), "abc483920,ghi222222");

  // With both friends gone, "friends" prints nothing, so the two alerts are the whole output.
  EXPECT_THAT(Run({"delete-friend", "abc483920", "delete-friend", "ghi222222", "friends"}),
              ElementsAre("alert||Deleted successful.|OK", "alert||Deleted successful.|OK"));
  // The key has to be gone, not stored as an empty string, and its entry has to leave the index
  // with it.
  EXPECT_FALSE(Stored()->HasKey("PlayerFriendsList"));
  EXPECT_FALSE(KeyIndex().contains("PlayerFriendsList:string"));
  EXPECT_THAT(Friends(), IsEmpty());

  // The emptied list starts again from nothing.
  EXPECT_THAT(Run({"add-friend", "abc483920", "friends"}),
              ElementsAre("alert||Add successful.|OK", "friend=abc483920"));
}

TEST_F(PlayerProfileTest, DeletingAnIdNotInTheListKeepsTheList) {
  Run({"add-friend", "abc483920"});
  // The success alert is shown for an unknown id as well, so only the list tells whether something
  // was deleted.
  EXPECT_THAT(Run({"delete-friend", "nobody000000", "friends"}),
              ElementsAre("alert||Deleted successful.|OK", "friend=abc483920"));
  EXPECT_EQ(Stored()->GetString("PlayerFriendsList"), "abc483920");
}

}  // namespace
}  // namespace tarn
