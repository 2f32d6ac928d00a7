/*
 * Checks how BaseModel reads typed values out of one JSON record. The reading cases share the
 * constant kModel, so none can disturb another; the writing case builds records of its own. The
 * number getters convert from a value's text, whereas GetBool, GetString and Get accept only a
 * value of the matching JSON type and otherwise give false or nullopt.
 */
#include "profile/base_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

namespace tarn {
namespace {

using ::testing::ElementsAre;

const BaseModel kModel(Json::parse(R"({
  "int": 7, "intText": " -7 ", "plusText": "+7", "float": 2.5, "whole": 3.0, "floatText": "2.5",
  "word": "abc", "flag": true, "flagText": "true", "one": 1, "big": 3000000000,
  "bigText": "9000000000", "empty": "", "null": null,
  "strings": ["a", 1, "b", null], "objects": [{"n": 1}, 2, {"n": 3}],
  "child": {"n": 4}, "mode": "Tiger"})"));

TEST(BaseModel, NumbersAreReadFromTheValuesText) {
  const std::vector<std::tuple<const char*, int32_t, int64_t, float>> reads = {
      {"int", 7, 7, 7.0f},
      {"intText", -7, -7, -7.0f},
      {"plusText", 7, 7, 7.0f},
      {"float", 0, 0, 2.5f},  // 2.5 is no integer
      {"whole", 3, 3, 3.0f},
      {"floatText", 0, 0, 2.5f},
      {"word", 0, 0, 0.0f},
      {"flag", 0, 0, 0.0f},
      {"big", 0, 3000000000, 3e9f},  // beyond 32 bits
      {"bigText", 0, 9000000000, 9e9f},
      {"empty", 0, 0, 0.0f},
      {"null", 0, 0, 0.0f},
      {"missing", 0, 0, 0.0f},
  };
  // The key is printed with a failure, since the line number alone does not tell which row it came
  // from.
  for (const auto& [key, asInt, asLong, asFloat] : reads) {
    EXPECT_EQ(kModel.GetInt(key), asInt) << key;
    EXPECT_EQ(kModel.GetLong(key), asLong) << key;
    EXPECT_EQ(kModel.GetFloat(key), asFloat) << key;
  }
}

TEST(BaseModel, OtherReadsGiveTheirDefaultsForOtherTypes) {
  EXPECT_TRUE(kModel.GetBool("flag"));
  EXPECT_FALSE(kModel.GetBool("flagText"));
  EXPECT_FALSE(kModel.GetBool("one"));
  EXPECT_FALSE(kModel.GetBool("missing"));

  EXPECT_EQ(kModel.GetString("word"), "abc");
  // GetString refuses the integer that GetAsString renders as "7".
  EXPECT_EQ(kModel.GetString("int"), std::nullopt);
  EXPECT_EQ(kModel.GetAsString("int"), "7");
  EXPECT_EQ(kModel.GetAsString("flag"), "true");
  EXPECT_EQ(kModel.GetAsString("word"), "abc");
  EXPECT_EQ(kModel.GetAsString("missing"), "");
  EXPECT_EQ(kModel.GetAsString("null"), "");

  // The 1 and the null are dropped, not turned into text, so the list can be shorter than the
  // array.
  EXPECT_THAT(kModel.GetStringList("strings"), ElementsAre("a", "b"));
  EXPECT_TRUE(kModel.GetStringList("word").empty());

  EXPECT_EQ(kModel.Get<bool>("flag"), true);
  EXPECT_EQ(kModel.Get<bool>("one"), std::nullopt);
  EXPECT_EQ(kModel.Get<int>("int"), 7);
  EXPECT_EQ(kModel.Get<int>("float"), std::nullopt);
  EXPECT_EQ(kModel.Get<std::string>("int"), std::nullopt);

  enum class Side { Tiger, Goat };
  constexpr std::array<std::pair<std::string_view, Side>, 2> names = {
      {{"Tiger", Side::Tiger}, {"Goat", Side::Goat}}};
  EXPECT_EQ(kModel.GetEnum<Side>("mode", names), Side::Tiger);
  // "word" holds "abc", which is in no pair of the table.
  EXPECT_EQ(kModel.GetEnum<Side>("word", names), std::nullopt);
}

TEST(BaseModel, ModelsAreMadeFromObjectsOnly) {
  const std::function<int(const Json&)> n = [](const Json& o) { return o.value("n", -1); };
  EXPECT_EQ(kModel.GetModel<int>("child", n), 4);
  // An array is not an object, so the factory is not tried on it or on its first element.
  EXPECT_EQ(kModel.GetModel<int>("objects", n), std::nullopt);
  EXPECT_THAT(kModel.GetModelListFromArray<int>("objects", n),
              testing::Optional(ElementsAre(1, 3)));
  EXPECT_EQ(kModel.GetModelListFromArray<int>("child", n), std::nullopt);
  // The empty braces make an empty std::function; calling it would throw, so nullopt shows that it
  // is checked first.
  EXPECT_EQ(kModel.GetModelListFromArray<int>("objects", {}), std::nullopt);
}

TEST(BaseModel, SetWritesOnlyIntoARecord) {
  BaseModel model(Json::object());
  model.Set("a", 1);
  // The second write replaces the value even though its type differs.
  model.Set("a", "two");
  EXPECT_EQ(model.GetRaw(), Json({{"a", "two"}}));

  BaseModel none(Json::array());
  EXPECT_FALSE(none.HasRecord());
  none.Set("a", 1);
  EXPECT_FALSE(none.HasRecord());
  EXPECT_TRUE(none["a"].is_null());
}

}  // namespace
}  // namespace tarn
