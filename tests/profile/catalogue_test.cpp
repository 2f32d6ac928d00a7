/*
 * Checks how a catalogue finds its JSON document and turns it into items. A file in the data
 * folder is tried first, then the shipped resource; the objects in the array under the root key
 * become the items, from which the visible, sorted list is drawn. A loaded catalogue is shared by
 * its type, so the cases that load one use different CaseCatalogue numbers and write their files
 * before the first call. The last two cases use the shipped assets instead and match avatars and
 * emojis with their sprite files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage.h"
#include "profile/avatar_manager.h"
#include "profile/emoji_manager.h"
#include "runtime/engine/services.h"
#include "storage/temp_folder.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Each case is its own catalogue type: a catalogue loads once per type and process.
class CaseItem : public CatalogueItem<ItemSchema> {
 public:
  using CatalogueItem::CatalogueItem;
};

// The number makes a separate type, and so a separate shared instance. A new case that reused a
// number could get the items loaded by the earlier case in the same process, whatever files it had
// written itself.
template <int N>
class CaseCatalogue : public ItemCatalogue<CaseCatalogue<N>, CaseItem> {
 public:
  // One name serves both places: for number 1 it is catalogues/Case1.json under the resource root
  // and plain Case1, without an extension, in the data folder.
  std::string ResourceName() const override { return "Case" + std::to_string(N); }
  std::string RootKey() const override { return "items"; }
};

std::vector<std::string> Ids(const std::vector<CaseItem>& items) {
  std::vector<std::string> ids;
  for (const CaseItem& item : items) ids.push_back(item.Id());
  return ids;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // std::ofstream creates a file but no folders, and it fails silently, so both folders must
    // exist before a test writes.
    fs::create_directories(Resources() / "catalogues");
    fs::create_directories(Data());
    engine::SetResourceRoots({Resources().string()});
    SetPersistentDataPath(Data().string());
  }
  void TearDown() override {
    // The roots and the data path outlive the fixture, so they are set back for the tests that
    // follow.
    engine::SetResourceRoots({});
    SetPersistentDataPath("./");
  }

  fs::path Resources() const { return temp_.path() / "resources"; }
  fs::path Data() const { return temp_.path() / "data"; }
  void WriteResource(const std::string& name, const std::string& text) const {
    // The stream is a temporary: it is closed at the end of the statement, so the text is on file
    // before the test reads it.
    std::ofstream(Resources() / "catalogues" / (name + ".json")) << text;
  }
  void WriteCache(const std::string& name, const std::string& text) const {
    std::ofstream(Data() / name) << text;
  }

  testing::TempFolder temp_;
};

const char* kShipped = R"({"items": [{"id": "shipped", "isv": true}]})";
const char* kCached = R"({"items": [{"id": "cached", "isv": true}]})";

TEST_F(CatalogueTest, ACacheFileInTheDataFolderOverridesTheResource) {
  WriteResource("Case1", kShipped);
  WriteCache("Case1", kCached);
  EXPECT_THAT(Ids(CaseCatalogue<1>::AllVisibleAvatars()), ElementsAre("cached"));
}

// Whatever is wrong with the cached copy, the shipped document is the one read.
TEST_F(CatalogueTest, AnUnusableCacheFallsBackToTheResource) {
  WriteResource("Case2", kShipped);
  const std::vector<std::pair<std::string, std::string>> caches = {
      {"empty", ""},
      {"null", "null"},
      {"blank", "  \n"},
      {"not JSON", "{\"items\": ["},
      {"an array", "[{\"id\": \"cached\"}]"},
      {"a string", "\"cached\""}};
  for (const auto& [what, text] : caches) {
    WriteCache("Case2", text);
    // Read through Util, because a catalogue would load once and keep its answer for the first
    // text.
    std::optional<Json> document = Util::DeSerializeJsonDocFromCacheOrResource("Case2");
    ASSERT_TRUE(document.has_value()) << what;
    EXPECT_EQ((*document)["items"][0]["id"], "shipped") << what;
  }
  // The cache still holds the last text, a JSON string, when the catalogue itself loads for the
  // first time.
  EXPECT_THAT(Ids(CaseCatalogue<2>::AllVisibleAvatars()), ElementsAre("shipped"));
}

TEST_F(CatalogueTest, ElementsThatAreNotObjectsAreSkipped) {
  WriteResource("Case3",
                R"({"items": [{"id": "a"}, 5, "b", null, [{"id": "x"}], true, {"id": "c"}]})");
  const std::optional<std::vector<CaseItem>> all = CaseCatalogue<3>::AllAvatars();
  ASSERT_TRUE(all.has_value());
  // The nested array is skipped whole; the object "x" inside it is not lifted out.
  EXPECT_THAT(Ids(*all), ElementsAre("a", "c"));
}

TEST_F(CatalogueTest, VisibleListsHoldVisibleItemsSortedBySortAsANumber) {
  WriteResource("Case4", R"({"items": [
      {"id": "five", "isv": true, "sort": 5},
      {"id": "three-as-text", "isv": true, "sort": "3"},
      {"id": "no-sort", "isv": true},
      {"id": "hidden", "isv": false, "sort": 1},
      {"id": "no-isv", "sort": 2},
      {"id": "isv-as-text", "isv": "true", "sort": 4},
      {"id": "twelve-as-text", "isv": true, "sort": " 12 "},
      {"id": "minus-one", "isv": true, "sort": -1}]})");
  // The sort values read as -1, 0 for the missing one, 3, 5 and 12; compared as text, 12 would
  // come before 3. The items "hidden", "no-isv" and "isv-as-text" drop out because only a JSON
  // true makes an item visible.
  EXPECT_THAT(Ids(CaseCatalogue<4>::AllVisibleAvatars()),
              ElementsAre("minus-one", "no-sort", "three-as-text", "five", "twelve-as-text"));
  EXPECT_EQ(Ids(CaseCatalogue<4>::AllVisibleAvatarsNoFB()),
            Ids(CaseCatalogue<4>::AllVisibleAvatars()));
  ASSERT_TRUE(CaseCatalogue<4>::AllAvatars().has_value());
  // AllAvatars does not filter: the five visible items and the three left out above make 8.
  EXPECT_EQ(CaseCatalogue<4>::AllAvatars()->size(), 8u);
}

TEST_F(CatalogueTest, NoDocumentOrNoArrayMeansNoItems) {
  WriteResource("Case6", R"({"items": {"id": "not in an array"}})");
  // A missing document and a root that is no array both give nullopt here, but an empty list from
  // AllVisibleAvatars, so a caller of that one can loop without a check.
  EXPECT_FALSE(CaseCatalogue<5>::AllAvatars().has_value());  // no resource, no cache
  EXPECT_THAT(CaseCatalogue<5>::AllVisibleAvatars(), IsEmpty());
  EXPECT_FALSE(CaseCatalogue<6>::AllAvatars().has_value());
  EXPECT_THAT(CaseCatalogue<6>::AllVisibleAvatars(), IsEmpty());
}

TEST_F(CatalogueTest, ACatalogueIsReadOnceUntilRefreshed) {
  WriteResource("Case7", kShipped);
  // Holding this pointer keeps the first instance alive to the end of the test. Otherwise a later
  // instance could be placed at the same address, and comparing the pointers would prove nothing.
  std::shared_ptr<CaseCatalogue<7>> first = CaseCatalogue<7>::Instance();
  EXPECT_THAT(Ids(*first->Items()), ElementsAre("shipped"));

  // The cache would win over the resource on a load, but it appears after the load and so has no
  // effect until the refresh.
  WriteCache("Case7", kCached);
  EXPECT_EQ(CaseCatalogue<7>::Instance(), first);
  EXPECT_THAT(Ids(*CaseCatalogue<7>::AllAvatars()), ElementsAre("shipped"));

  // The object reloads in place, so a holder of the old pointer sees the new items too.
  first->Refresh();
  EXPECT_THAT(Ids(*first->Items()), ElementsAre("cached"));
  // The shared catalogue was let go by the refresh; the next use loads a new one.
  EXPECT_NE(CaseCatalogue<7>::Instance(), first);
  EXPECT_THAT(Ids(*CaseCatalogue<7>::AllAvatars()), ElementsAre("cached"));
}

TEST_F(CatalogueTest, AddAndRemoveKeepTheDocumentAndTheListInStep) {
  WriteResource("Case8", R"({"items": [{"id": "a"}, 7, {"id": "b"}]})");
  auto catalogue = CaseCatalogue<8>::Instance();
  catalogue->Add(CaseItem(Json{{"id", "c"}}));
  EXPECT_THAT(Ids(*catalogue->Items()), ElementsAre("a", "b", "c"));
  // The item passed in is a new one with the same content, so removal does not depend on passing
  // the very object from the list.
  catalogue->Remove(CaseItem(Json{{"id", "b"}}));
  EXPECT_THAT(Ids(*catalogue->Items()), ElementsAre("a", "c"));
  // The 7 is no item but stays in the document, so positions differ between the two: "b" was
  // second in the list and third in the array. Removing by list position would have taken out the
  // 7.
  EXPECT_EQ(catalogue->GetRaw()["items"], Json::parse(R"([{"id": "a"}, 7, {"id": "c"}])"));
}

TEST_F(CatalogueTest, AnItemReadsItsMembersByTheSchemaKeys) {
  const CaseItem full(Json::parse(
      R"({"id": "7", "nm": "Emoji_Happy", "img": "Emoji_Happy", "isv": true, "sort": 3})"));
  EXPECT_EQ(full.Id(), "7");
  EXPECT_EQ(full.Name(), "Emoji_Happy");
  EXPECT_EQ(full.Image(), "Emoji_Happy");
  EXPECT_TRUE(full.IsVisible());
  EXPECT_EQ(full.SortOrder(), 3);

  // A missing or mistyped member reads as an empty value of its type and raises no error.
  const CaseItem bare(Json::parse(R"({"id": 7, "img": null})"));
  EXPECT_EQ(bare.Id(), "");  // not a string
  EXPECT_EQ(bare.Image(), "");
  EXPECT_FALSE(bare.IsVisible());
  EXPECT_EQ(bare.SortOrder(), 0);
}

// A copy in the data folder is outside input: an image that is not a sprite name (a path above
// all) is no image, and the screens show an empty sprite for it.
TEST_F(CatalogueTest, AnImageFromTheCacheMustBeASpriteName) {
  // No resource is written for number 9, so the items can come only from the cache.
  WriteCache("Case9", R"({"items": [
      {"id": "1", "img": "UserIcon_01", "isv": true, "sort": 1},
      {"id": "2", "img": "computer_button 2", "isv": true, "sort": 2},
      {"id": "3", "img": "../../../../etc/passwd", "isv": true, "sort": 3},
      {"id": "4", "img": "/etc/passwd", "isv": true, "sort": 4},
      {"id": "5", "img": "sprites/UserIcon_01", "isv": true, "sort": 5},
      {"id": "6", "img": "UserIcon_01.svg", "isv": true, "sort": 6},
      {"id": "7", "img": "..", "isv": true, "sort": 7}]})");
  const std::vector<CaseItem> items = CaseCatalogue<9>::AllVisibleAvatars();
  std::vector<std::string> images;
  for (const CaseItem& item : items) images.push_back(item.Image());
  // A refused image costs the item its picture but not its place, so seven entries come back. The
  // space in "computer_button 2" is allowed, while a file extension is not.
  EXPECT_THAT(images, ElementsAre("UserIcon_01", "computer_button 2", "", "", "", "", ""));
}

// The documents shipped with the game.
class ShippedCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetResourceRoots({TARN_SOURCE_ASSETS});
    // Nothing is written to this folder, so no cached copy can take the place of the shipped
    // documents.
    SetPersistentDataPath(temp_.path().string());
  }
  void TearDown() override {
    engine::SetResourceRoots({});
    SetPersistentDataPath("./");
  }
  testing::TempFolder temp_;
};

template <class Item>
std::vector<std::string> Images(const std::vector<Item>& items) {
  std::vector<std::string> images;
  for (const Item& item : items) images.push_back(item.Image());
  return images;
}

TEST_F(ShippedCatalogueTest, TwelveAvatarsInOrderNamedLikeTheStoredIndex) {
  std::vector<std::string> expected;
  // Numbers below ten are padded: 9 gives UserIcon_09 and 10 gives UserIcon_10.
  for (int i = 1; i <= 12; ++i)
    expected.push_back((i < 10 ? "UserIcon_0" : "UserIcon_") + std::to_string(i));
  const std::vector<AvatarItem> avatars = AvatarManager::AllVisibleAvatars();
  EXPECT_THAT(Images(avatars), ElementsAreArray(expected));
  EXPECT_EQ(Images(AvatarManager::AllVisibleAvatarsNoFB()), Images(avatars));
  // An empty path would mean that no sprite file was found, so an avatar added without its picture
  // fails here.
  for (const AvatarItem& avatar : avatars)
    EXPECT_NE(ResourcePath("sprites/" + avatar.Image() + ".svg"), "") << avatar.Image();
}

TEST_F(ShippedCatalogueTest, SixteenEmojisInOrderWithTheirNames) {
  const std::vector<std::string> expected = {
      "Emoji_Happy",    "Emoji_Laugh",     "Emoji_Love",  "Emoji_Cool",
      "Emoji_Wink",     "Emoji_Surprised", "Emoji_Sad",   "Emoji_Angry",
      "Emoji_Thinking", "Emoji_ThumbsUp",  "Emoji_Clap",  "Emoji_Fire",
      "Emoji_Star",     "Emoji_Trophy",    "Emoji_Tiger", "Emoji_Goat"};
  const std::vector<EmojiItem> emojis = EmojiManager::AllVisibleAvatars();
  EXPECT_THAT(Images(emojis), ElementsAreArray(expected));
  for (const EmojiItem& emoji : emojis) {
    // Name and image must be equal, so renaming an emoji means changing both members and the
    // sprite file.
    EXPECT_EQ(emoji.Name(), emoji.Image());
    EXPECT_NE(ResourcePath("sprites/" + emoji.Image() + ".svg"), "") << emoji.Image();
  }
}

}  // namespace
}  // namespace tarn
