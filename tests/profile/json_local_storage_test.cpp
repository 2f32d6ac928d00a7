/*
 * Checks a storage that keeps its values as one JSON object in a file. The object sits in the
 * static DATA, which instances share, and making an instance while DATA is empty fills it from the
 * file. A test therefore sets the data path, resets DATA and only then makes a storage.
 */
#include "profile/json_local_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage.h"
#include "profile/util.h"
#include "storage/temp_folder.h"

namespace tarn {
namespace {

class JSONLocalStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPersistentDataPath(temp_.path().string());
    JSONLocalStorage::DATA.reset();
  }
  void TearDown() override { SetPersistentDataPath("./"); }

  testing::TempFolder temp_;
};

TEST_F(JSONLocalStorageTest, TheFileIsOneObjectRewrittenOnEveryChange) {
  EXPECT_EQ(JSONLocalStorage::FILE_PATH(), (temp_.path() / "systemfile.sf").string());
  {
    JSONLocalStorage local;
    local.SetInt("Coins", 700);
    local.SetFloat("Volume", 0.5f);
    local.SetString("PlayerName", "abc");
    // Stored as the integer 1, which is why the file holds 1 and not true.
    local.SetBool("IsProfileInit", true);
    local.DeleteKey("Volume");
    // Deleting a key that was not written has no effect.
    local.DeleteKey("never");
  }
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(JSONLocalStorage::FILE_PATH()),
            Json::parse(R"({"Coins": 700, "PlayerName": "abc", "IsProfileInit": 1})"));

  // Acts as a restart: with DATA still filled, the reads below would be answered from memory and
  // prove nothing about the file.
  JSONLocalStorage::DATA.reset();
  JSONLocalStorage reread;
  EXPECT_EQ(reread.GetInt("Coins"), 700);
  EXPECT_EQ(reread.GetString("PlayerName"), "abc");
  EXPECT_TRUE(reread.GetBool("IsProfileInit"));
  EXPECT_FALSE(reread.HasKey("Volume"));
  EXPECT_EQ(reread.GetSerializedDataJSON(),
            "{ \"Coins\":700, \"IsProfileInit\":1, \"PlayerName\":\"abc\" }");

  reread.DeleteAll();
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(JSONLocalStorage::FILE_PATH()), Json::object());
}

TEST_F(JSONLocalStorageTest, AFileThatIsNotAnObjectStartsEmpty) {
  for (const char* text : {"", "[1, 2]", "{broken", "null"}) {
    std::ofstream(JSONLocalStorage::FILE_PATH(), std::ios::trunc) << text;
    JSONLocalStorage::DATA.reset();
    JSONLocalStorage local;
    ASSERT_TRUE(JSONLocalStorage::DATA.has_value()) << text;
    EXPECT_TRUE(JSONLocalStorage::DATA->empty()) << text;
    EXPECT_FALSE(local.HasKey("Coins"));
  }
}

TEST_F(JSONLocalStorageTest, NumbersAndTextConvertOnReading) {
  std::ofstream(JSONLocalStorage::FILE_PATH()) << R"({"f": 2.75, "i": 3, "s": "x", "big": 1e12})";
  JSONLocalStorage local;
  // The fraction is cut off, where BaseModel's GetInt gives 0 for 2.5.
  EXPECT_EQ(local.GetInt("f"), 2);
  EXPECT_EQ(local.GetFloat("i"), 3.0f);
  EXPECT_EQ(local.GetString("i"), "3");
  EXPECT_EQ(local.GetInt("s"), 0);
  // 1e12 does not fit in 32 bits and reads as 0; it is not clipped to the largest integer.
  EXPECT_EQ(local.GetInt("big"), 0);
  EXPECT_EQ(local.GetString("missing"), "");
}

}  // namespace
}  // namespace tarn
