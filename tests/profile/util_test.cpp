/*
 * Exercises the Util helpers for player ids, logging, shuffling, filtering, sorting and JSON
 * files. The first tests work on values in memory, while the file tests share a fixture whose
 * temporary folder also contains the resource root, so plain files and resources are written the
 * same way. The log sink, the debug switch and the resource roots are engine settings that outlast
 * a call, so whoever changes them here sets them back.
 */
#include "profile/util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>

#include "platform/storage.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "storage/temp_folder.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Util, PlayerIdsSplitIntoTheNameAndTheLastSixCharacters) {
  // The split counts from the end, not from the first digit: "Tarn Fan 2100000" has 16 characters,
  // so the first 10 are the name, its own digit included, and the last 6 the number.
  const std::vector<std::tuple<std::string, std::string, std::string>> ids = {
      {"abc483920", "abc", "483920"},
      {"Tarn Fan 2100000", "Tarn Fan 2", "100000"},
      {"483920", "", "483920"},
      {"12", "", "12"},  // too short to hold a name: all of it is the number part
      {"", "", ""},
  };
  for (const auto& [id, name, number] : ids) {
    EXPECT_EQ(Util::getPlayerName(id), name) << id;
    EXPECT_EQ(Util::getPlayerID(id), number) << id;
  }
}

// The debug lines reach the engine's log only when the runtime turns them on (--verbose).
TEST(Util, LogLinesGoToTheEnginesDebugLog) {
  engine::Engine engine;
  std::vector<std::string> lines;
  engine::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
  GameObject* piece = CreateObject("9");
  // The same three calls run with the switch off and then on, so the lines found at the end can
  // only come from the second pass. An object passed along adds its name in brackets, and an error
  // gets a prefix.
  auto writeAll = [&] {
    Util::Log("RPC : PlayerChaalEnd : arguments of the wrong kind");
    Util::Log("MoveGoti", piece);
    Util::LogError("disconnected from the service");
  };
  engine::SetDebugLogEnabled(false);
  writeAll();
  EXPECT_THAT(lines, IsEmpty());
  engine::SetDebugLogEnabled(true);
  writeAll();
  engine::SetDebugLogEnabled(false);
  // The sink refers to the local list of lines, so it has to be removed before the test returns.
  engine::SetLogSink(nullptr);
  EXPECT_THAT(lines, ElementsAre("RPC : PlayerChaalEnd : arguments of the wrong kind",
                                 "MoveGoti (9)", "error: disconnected from the service"));
}

TEST(Util, ShuffleReturnsAPermutationThatDependsOnlyOnTheSeed) {
  std::vector<int> list(20);
  std::iota(list.begin(), list.end(), 0);
  const std::vector<int> original = list;

  std::set<std::vector<int>> orders;
  // Ten seeds have to give at least nine orders, which leaves room for one chance match while
  // still failing a shuffle that ignores its seed.
  for (unsigned seed = 0; seed < 10; ++seed) {
    const std::vector<int> shuffled = Util::Shuffle(list, seed);
    EXPECT_EQ(shuffled, Util::Shuffle(list, seed));
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin()));
    orders.insert(shuffled);
  }
  // The shuffle works on a copy; the caller's list keeps its order.
  EXPECT_EQ(list, original);
  EXPECT_GE(orders.size(), 9u);

  // Without a seed the order is not predictable, so these checks use lists with only one possible
  // order, or ask just for a permutation. An array comes back as an array of the same size.
  EXPECT_THAT(Util::Shuffle(std::vector<std::string>{}), IsEmpty());
  EXPECT_THAT(Util::Shuffle(std::vector<std::string>{"only"}), ElementsAre("only"));
  const std::array<int, 3> array = {1, 2, 3};
  const std::array<int, 3> shuffled = Util::Shuffle(array);
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), array.begin()));
}

// Every position is reached by every item: a shuffle that never moves the last item (an
// off-by-one in the draw) fails here.
TEST(Util, ShuffleMovesEveryItemEverywhere) {
  // Four items in four positions make 16 pairs. In an even shuffle each pair turns up about 250
  // times in 1000 seeds, so a pair not seen points to a move that cannot happen.
  const std::vector<int> list = {0, 1, 2, 3};
  std::set<std::pair<int, size_t>> seen;
  for (unsigned seed = 0; seed < 1000; ++seed) {
    const std::vector<int> shuffled = Util::Shuffle(list, seed);
    for (size_t i = 0; i < shuffled.size(); ++i) seen.insert({shuffled[i], i});
  }
  EXPECT_EQ(seen.size(), 16u);
}

TEST(Util, FilterListKeepsOrderAndGivesAListForNoList) {
  const std::vector<int> list = {5, 2, 8, 1, 9};
  EXPECT_THAT(Util::FilterList(list, [](int n) { return n > 4; }), ElementsAre(5, 8, 9));
  // An empty optional stands for no list. The filter accepts everything, so the empty result is
  // due to the missing list alone.
  EXPECT_THAT(Util::FilterList(std::optional<std::vector<int>>(), [](int) { return true; }),
              IsEmpty());
}

TEST(Util, ComparisonsOrderByTheSelectedField) {
  // The start order is sorted in neither direction, so both sorts have to move items. With three
  // distinct items, checking the two ends also settles the middle.
  std::vector<std::pair<std::string, int>> items = {{"b", 2}, {"c", 3}, {"a", 1}};
  const auto sort = [](const std::pair<std::string, int>& item) { return item.second; };
  std::sort(items.begin(), items.end(), Util::GetComparisonAscending(sort));
  EXPECT_EQ(items.front().first, "a");
  EXPECT_EQ(items.back().first, "c");
  std::sort(items.begin(), items.end(), Util::GetComparisonDescending(sort));
  EXPECT_EQ(items.front().first, "c");
  EXPECT_EQ(items.back().first, "a");
}

class UtilFilesTest : public ::testing::Test {
 protected:
  // Documents asked for by name are found in "catalogues" below the root, so the folder has to
  // exist before a test writes to it.
  void SetUp() override {
    fs::create_directories(temp_.path() / "resources" / "catalogues");
    engine::SetResourceRoots({(temp_.path() / "resources").string()});
  }
  void TearDown() override { engine::SetResourceRoots({}); }
  std::string Path(const std::string& name) const { return (temp_.path() / name).string(); }
  // Binary mode writes the bytes as given; text mode could change line ends on some platforms.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(temp_.path() / name, std::ios::binary) << text;
  }

  testing::TempFolder temp_;
};

TEST_F(UtilFilesTest, DocumentsAreReadFromFilesThroughTheDecoder) {
  const auto reverse = [](const std::string& text) {
    return std::string(text.rbegin(), text.rend());
  };
  // Reversed, this reads {"a": 1}. The decoder has to run before the parser, since the stored text
  // is not JSON by itself, as the second check shows.
  Write("reversed", "}1 :\"a\"{");
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("reversed"), reverse), Json({{"a", 1}}));
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("reversed")), std::nullopt);

  // Only an object counts as a document: "null" and "[1]" are valid JSON and still give nothing,
  // just like an empty or broken file.
  const std::vector<std::pair<std::string, std::string>> none = {
      {"empty", ""}, {"null", "null"}, {"broken", "{\"a\":"}, {"array", "[1]"}};
  for (const auto& [name, text] : none) {
    Write(name, text);
    EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path(name)), std::nullopt) << name;
  }
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("missing")), std::nullopt);
  // A decoder that leaves nothing gives no document.
  Write("text", "{}");
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("text"), [](const std::string&) { return ""; }),
            std::nullopt);
}

TEST_F(UtilFilesTest, ResourcesAreReadByPathAndDocumentsByName) {
  Write("resources/catalogues/Doc.json", "{\"a\": [1, 2]}");
  Write("resources/catalogues/Bad.json", "{");
  // The length is given because the text holds a null: 4 + 1 + 3 = 8 bytes. Without it the string
  // would end after "line", and a reader that stops at the null would go unnoticed.
  Write("resources/rules.txt", std::string("line\0two", 8));
  EXPECT_EQ(Util::DeSerializeJsonDocFromResource("Doc"), Json::parse("{\"a\": [1, 2]}"));
  EXPECT_EQ(Util::DeSerializeJsonDocFromResource("Bad"), std::nullopt);
  EXPECT_EQ(Util::DeSerializeJsonDocFromResource("Missing"), std::nullopt);
  EXPECT_EQ(Util::ReadTextFromResource("rules.txt"), std::string("line\0two", 8));
  EXPECT_EQ(Util::ReadBytesFromResource("rules.txt")->size(), 8u);
  EXPECT_EQ(Util::ReadTextFromResource("missing.txt"), std::nullopt);
}

TEST_F(UtilFilesTest, ADocumentWrittenToAFileReadsBack) {
  const Json document = Json::parse(R"({"avataritems": [{"id": "1", "img": "UserIcon_01"}]})");
  // Flipping the lowest bit twice restores the character, so one function serves as encoder and
  // decoder. It turns '{' into 'z', which is why the coded file cannot be parsed without it.
  const auto rot = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c ^ 1);
    return text;
  };
  ASSERT_TRUE(Util::SerializeJsonDocToFile(Path("plain"), document));
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("plain")), document);
  ASSERT_TRUE(Util::SerializeJsonDocToFile(Path("coded"), document, rot));
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("coded")), std::nullopt);
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("coded"), rot), document);

  // Written over the file, and nothing left beside it.
  ASSERT_TRUE(Util::SerializeJsonDocToFile(Path("plain"), Json({{"b", 2}})));
  EXPECT_EQ(Util::DeSerializeJsonDocFromFile(Path("plain")), Json({{"b", 2}}));
  EXPECT_FALSE(fs::exists(Path("plain.partial")));

  // With no document, or an encoder that leaves nothing, the answer is false and no file is
  // created, not even an empty one.
  EXPECT_FALSE(Util::SerializeJsonDocToFile(Path("none"), std::nullopt));
  EXPECT_FALSE(Util::SerializeJsonDocToFile(Path("none"), document,
                                            [](const std::string&) { return std::string(); }));
  EXPECT_FALSE(fs::exists(Path("none")));
}

TEST_F(UtilFilesTest, AFailedWriteIsLoggedAndAnswersFalse) {
  ::testing::internal::CaptureStderr();
  // The folder is missing and is not created for the caller, so the write fails. The error has to
  // reach stderr although this test does not turn the debug log on.
  const bool written = Util::SerializeJsonDocToFile(Path("no-such-folder/file"), Json::object());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(written);
  EXPECT_THAT(log, HasSubstr("[Util] Error in persisting file: "));
}

}  // namespace
}  // namespace tarn
