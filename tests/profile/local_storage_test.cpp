/*
 * Checks DefaultLocalStorage, a typed layer over SqliteStore. The store holds the values and,
 * under "__KEYS", an index of comma-separated key:type entries, which the layer updates for new
 * and deleted keys and reads back when it is constructed. The tests write through local_ and look
 * into store_ to see what was saved, or write to store_ directly to set up states the layer would
 * not produce itself. The last two cases cover the shared instance over an installed store and the
 * alert shown when saving fails.
 */
#include "profile/local_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <set>

#include "profile/default_local_storage.h"
#include "runtime/storage/sqlite_store.h"
#include "runtime/ui/ui_system.h"
#include "storage/temp_folder.h"

namespace tarn {
namespace {

using storage::SqliteStore;
using ::testing::ElementsAre;
using ::testing::Optional;

// The entries of a key index text, in any order.
std::set<std::string> Entries(const std::string& keysText) {
  // The last entry has no comma behind it, so it is added after the loop: "a:int,b:int" gives
  // a:int in the loop and b:int from the rest. An empty text gives an empty set, not a set with
  // one empty entry.
  std::set<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = keysText.find(',', start)) != std::string::npos; start = end + 1)
    entries.insert(keysText.substr(start, end - start));
  if (!keysText.empty()) entries.insert(keysText.substr(start));
  return entries;
}

class DefaultLocalStorageTest : public ::testing::Test {
 protected:
  // A new store object over the same file, as after a restart.
  void Reopen() {
    // local_ was built on the old store, so it has to go before that store is replaced.
    local_.reset();
    store_ = std::make_unique<SqliteStore>(temp_.path());
    local_ = std::make_unique<DefaultLocalStorage>(*store_);
  }

  // The order of these members matters: the store is built on the folder and local_ on the store,
  // and they are destroyed in reverse.
  testing::TempFolder temp_;
  std::unique_ptr<SqliteStore> store_ = std::make_unique<SqliteStore>(temp_.path());
  std::unique_ptr<DefaultLocalStorage> local_ = std::make_unique<DefaultLocalStorage>(*store_);
};

TEST_F(DefaultLocalStorageTest, AFreshStoreHoldsNothing) {
  EXPECT_TRUE(local_->Keys().empty());
  EXPECT_EQ(local_->GetIntOrDefault("Coins"), 0);
  EXPECT_EQ(local_->GetFloatOrDefault("Volume"), 0.0f);
  EXPECT_EQ(local_->GetStringOrDefault("PlayerName"), "");
  EXPECT_FALSE(local_->GetBoolOrDefault("IsProfileInit"));
  EXPECT_FALSE(local_->HasKey("Coins"));
  // Reading missing keys writes nothing, not even an empty index.
  EXPECT_TRUE(store_->Keys().empty());
}

TEST_F(DefaultLocalStorageTest, ANewKeyIsIndexedWithItsTypeOnce) {
  local_->SetInt("Coins", 700);
  EXPECT_EQ(store_->GetInt("Coins"), 700);
  EXPECT_EQ(store_->GetString("__KEYS"), "Coins:int");

  local_->SetInt("Coins", 750);
  EXPECT_EQ(store_->GetString("__KEYS"), "Coins:int");

  local_->SetString("PlayerName", "abc");
  local_->SetFloat("Volume", 0.5f);
  EXPECT_EQ(Entries(store_->GetString("__KEYS")),
            (std::set<std::string>{"Coins:int", "PlayerName:string", "Volume:float"}));
  // The index is itself a key of the store, so it shows up in the store's own list.
  EXPECT_EQ(store_->Keys(), (std::vector<std::string>{"Coins", "PlayerName", "Volume", "__KEYS"}));
}

TEST_F(DefaultLocalStorageTest, TheIndexIsReadBackAfterARestart) {
  local_->SetInt("Coins", 700);
  local_->SetString("PlayerName", "abc");
  Reopen();
  EXPECT_THAT(local_->Keys(),
              ElementsAre(std::pair<std::string, std::string>{"Coins", "int"},
                          std::pair<std::string, std::string>{"PlayerName", "string"}));
  // One write to a known key and one to a new key show that the index read back is extended and
  // not started afresh.
  local_->SetInt("Coins", 1);
  local_->SetInt("AvatarInder", 2);
  EXPECT_EQ(Entries(store_->GetString("__KEYS")),
            (std::set<std::string>{"Coins:int", "PlayerName:string", "AvatarInder:int"}));
  EXPECT_EQ(local_->GetInt("Coins"), 1);
  EXPECT_EQ(local_->GetString("PlayerName"), "abc");
}

TEST_F(DefaultLocalStorageTest, AKeyRewrittenWithAnotherTypeKeepsItsFirstType) {
  local_->SetInt("k", 5);
  local_->SetString("k", "five");
  EXPECT_EQ(store_->GetString("__KEYS"), "k:int");
  EXPECT_EQ(local_->GetString("k"), "five");
  // Read back by its indexed type, the value is not an integer any more.
  EXPECT_EQ(LocalStorage::GetSerializedDataJSON(local_->GetSerializedData()), "{ \"k\":0 }");
}

TEST_F(DefaultLocalStorageTest, BooleansAreTheIntegersOneAndZero) {
  local_->SetBool("on", true);
  local_->SetBool("off", false);
  EXPECT_EQ(store_->GetInt("on"), 1);
  EXPECT_EQ(store_->GetInt("off"), 0);
  EXPECT_EQ(Entries(store_->GetString("__KEYS")), (std::set<std::string>{"on:int", "off:int"}));

  // Only exactly 1 is true; 2 and -1 are false, unlike in a C++ conversion to bool. The values go
  // in through store_, because SetBool writes just 1 and 0.
  const std::vector<std::pair<int32_t, bool>> stored = {
      {1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& [value, expected] : stored) {
    store_->SetInt("k", value);
    EXPECT_EQ(local_->GetBool("k"), expected) << value;
    EXPECT_EQ(local_->GetBoolOrDefault("k"), expected) << value;
  }
  // The text "1" is not the integer 1, so it reads as false.
  store_->SetString("k", "1");
  EXPECT_FALSE(local_->GetBool("k"));
  EXPECT_FALSE(local_->GetBool("missing"));
}

TEST_F(DefaultLocalStorageTest, StringArraysAreJoinedWithCommasOnly) {
  local_->SetStringArray("list", {"a", "b"});
  EXPECT_EQ(store_->GetString("list"), "a,b");
  EXPECT_EQ(store_->GetString("__KEYS"), "list:string");
  local_->SetStringArray("one", {"only"});
  EXPECT_EQ(store_->GetString("one"), "only");

  // A text splits into one element more than it has commas, and empty elements are kept: "," gives
  // two and "a,b," gives three. The empty text is the exception and reads as no array, just like a
  // missing key.
  const std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> readings = {
      {"", std::nullopt},
      {"a", std::vector<std::string>{"a"}},
      {"a,b", std::vector<std::string>{"a", "b"}},
      {"a,,b", std::vector<std::string>{"a", "", "b"}},
      {",", std::vector<std::string>{"", ""}},
      {"a,b,", std::vector<std::string>{"a", "b", ""}},
  };
  for (const auto& [text, expected] : readings) {
    store_->SetString("k", text);
    EXPECT_EQ(local_->GetStringArray("k"), expected) << '"' << text << '"';
  }
  EXPECT_EQ(local_->GetStringArray("missing"), std::nullopt);
}

TEST_F(DefaultLocalStorageTest, DeletingAnUnknownKeyChangesNothing) {
  local_->SetInt("Coins", 700);
  local_->SetString("PlayerName", "abc");
  const std::vector<std::string> before = store_->Keys();
  const std::string keysBefore = store_->GetString("__KEYS");

  local_->DeleteKey("NeverWritten");
  EXPECT_EQ(store_->Keys(), before);
  EXPECT_EQ(store_->GetString("__KEYS"), keysBefore);
  EXPECT_EQ(local_->Keys().size(), 2u);
}

TEST_F(DefaultLocalStorageTest, DeleteKeyRemovesTheValueAndItsIndexEntry) {
  local_->SetInt("Coins", 700);
  local_->SetString("PlayerName", "abc");
  local_->DeleteKey("Coins");
  EXPECT_FALSE(local_->HasKey("Coins"));
  EXPECT_EQ(local_->GetIntOrDefault("Coins"), 0);
  EXPECT_EQ(store_->GetString("__KEYS"), "PlayerName:string");
  // Reopening shows that the deletion reached the file and not just the index in memory.
  Reopen();
  EXPECT_FALSE(local_->HasKey("Coins"));
  EXPECT_EQ(local_->Keys().size(), 1u);
}

TEST_F(DefaultLocalStorageTest, DeleteAllEmptiesTheStoreAndTheIndex) {
  local_->SetInt("Coins", 700);
  // Written past the layer, this key is in no index, so DeleteAll has to clear the store itself
  // and not only the keys it knows.
  store_->SetString("foreign", "written by someone else");
  local_->DeleteAll();
  EXPECT_TRUE(local_->Keys().empty());
  EXPECT_TRUE(store_->Keys().empty());
  local_->SetInt("Coins", 1);
  // The index starts again with the one new entry; nothing from before the clearing comes back.
  EXPECT_EQ(store_->GetString("__KEYS"), "Coins:int");
}

// No valid store holds such an index; what a damaged one still says is kept, the rest skipped.
TEST_F(DefaultLocalStorageTest, ADamagedIndexIsReadAsFarAsItGoes) {
  // Entry by entry: Coins:int is taken, "broken" has no type, the next is empty, Coins:string
  // comes second for a known key and loses to the first, and Volume:float:extra counts as float
  // with the rest ignored.
  store_->SetString("__KEYS", "Coins:int,broken,,Coins:string,Volume:float:extra");
  Reopen();
  EXPECT_THAT(local_->Keys(), ElementsAre(std::pair<std::string, std::string>{"Coins", "int"},
                                          std::pair<std::string, std::string>{"Volume", "float"}));
}

TEST_F(DefaultLocalStorageTest, IncrementAndDecrementCountFromZeroAndStopAtTheLimits) {
  local_->Increment("n");
  local_->Increment("n");
  // A missing key counts as 0, so the first decrement gives -1.
  local_->Decrement("m");
  EXPECT_EQ(local_->GetInt("n"), 2);
  EXPECT_EQ(local_->GetInt("m"), -1);
  local_->SetInt("big", std::numeric_limits<int32_t>::max());
  // Adding 1 to the largest int32_t would be signed overflow, which is undefined in C++, so the
  // value stays where it is.
  local_->Increment("big");
  EXPECT_EQ(local_->GetInt("big"), std::numeric_limits<int32_t>::max());
}

TEST_F(DefaultLocalStorageTest, TheInspectionRenderingListsTheIndexedValues) {
  local_->SetInt("Coins", 700);
  local_->SetFloat("Volume", 0.3f);
  local_->SetString("PlayerName", "a\"b");
  // This key has a value but no index entry, while "gone" below ends up with an entry but no
  // value. The rendering shows neither, as it needs both.
  store_->SetString("unindexed", "x");
  local_->SetInt("gone", 1);
  store_->DeleteKey("gone");
  // The quote inside a"b is written as it is, so the text is meant for reading and not as input
  // for a JSON parser.
  EXPECT_EQ(local_->GetSerializedDataJSON(),
            "{ \"Coins\":700, \"PlayerName\":\"a\"b\", \"Volume\":0.3 }");
  EXPECT_EQ(local_->GetSerializeDataForHashJSON(), "{  }");
  EXPECT_TRUE(local_->ValidateStorage());
}

TEST(LocalStorageInstance, IsOneDefaultStoreOnTheInstalledSettingsStore) {
  testing::TempFolder temp;
  SqliteStore store(temp.path());
  // The shared storage works on the store installed here, so this comes before the first call of
  // Instance.
  InstallSettingsStore(&store);
  LocalStorage& shared = LocalStorage::Instance();
  EXPECT_EQ(&shared, &LocalStorage::Instance());
  EXPECT_NE(dynamic_cast<DefaultLocalStorage*>(&shared), nullptr);
  shared.SetInt("Coins", 700);
  EXPECT_EQ(store.GetInt("Coins"), 700);
  // The store is a local variable, so the pointer to it is withdrawn before it is destroyed.
  InstallSettingsStore(nullptr);
}

// The first change that cannot be saved tells the player; the ones after it do not. (Once told,
// a process stays quiet: this is the only test here whose store cannot save.)
TEST(LocalStorageNotice, TheFirstChangeThatCannotBeSavedTellsThePlayerOnce) {
  testing::TempFolder temp;
  // A regular file stands where the store needs a parent folder, so "a-file/tarn" cannot be
  // created. This holds whatever rights the test runs with, which taking away write permission
  // would not ensure.
  std::ofstream(temp.path() / "a-file") << "in the way";
  ::testing::internal::CaptureStderr();
  // Standard error is captured just while the store is made, and the text is dropped, so a message
  // about the failure stays out of the test output.
  SqliteStore store(temp.path() / "a-file" / "tarn");
  ::testing::internal::GetCapturedStderr();
  DefaultLocalStorage local(store);
  ui::UiSystem& ui = ui::UiSystem::Shared();
  // UiSystem is shared too, and an alert left by another test could be taken for the one expected
  // here.
  ui.CloseAllAlerts();

  local.SetInt("Coins", 700);
  const ui::Alert* alert = ui.TopAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "Cannot save");
  EXPECT_EQ(alert->message, "Your progress cannot be saved: the data folder cannot be written.");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
  // Pressing OK closes the alert. If it stayed open, TopAlert would still return it below, and a
  // second notice could not be told from the first.
  EXPECT_TRUE(ui.PressAlertButton("OK"));

  local.SetString("PlayerName", "Ravi");
  local.SetBool("IsShowPrivacy", false);
  EXPECT_EQ(ui.TopAlert(), nullptr);
  EXPECT_EQ(local.GetInt("Coins"), 700);  // kept for the run
  EXPECT_EQ(local.GetString("PlayerName"), "Ravi");
}

}  // namespace
}  // namespace tarn
