/*
 * Checks how Util::SetSize fits a sprite to a given size while keeping the shape of its image. The
 * fixture makes a temporary folder the resource root and writes small SVG files there; a test then
 * names one of them in a sprite and calls SetSize on the object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/fixture.h"
#include "platform/ui.h"
#include "profile/util.h"
#include "runtime/engine/services.h"
#include "storage/temp_folder.h"

namespace tarn::testing {
namespace {

class SetSizeTest : public EngineTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_.path() / "sprites");
    engine::SetResourceRoots({temp_.path().string()});
  }
  // Roots set here would otherwise stay in force for later tests.
  void TearDown() override { engine::SetResourceRoots({}); }

  void Sprite(const std::string& name, int width, int height) const {
    std::ofstream(temp_.path() / "sprites" / (name + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\"></svg>";
  }

  TempFolder temp_;
};

TEST_F(SetSizeTest, TheLongerSideBecomesTheSizeAndTheShapeIsKept) {
  // The scale is the size over the longer side: 200 by 50 at size 100 is halved to 100 by 25.
  const std::vector<std::tuple<std::string, int, int, float, float>> cases = {
      {"SetSizeWide", 200, 50, 100, 25},
      {"SetSizeTall", 50, 200, 25, 100},
      {"SetSizeSquare", 80, 80, 100, 100},
  };
  for (const auto& [name, width, height, sizedWidth, sizedHeight] : cases) {
    Sprite(name, width, height);
    GameObject* item = CreateObject(name);
    auto* sprite = item->AddComponent<UISprite>();
    sprite->spriteName = name;
    // A square start size shows that the shape is taken from the image and not from the sprite's
    // current size.
    sprite->SetSize(7, 7);
    Util::SetSize(100, item);
    EXPECT_FLOAT_EQ(sprite->width, sizedWidth) << name;
    EXPECT_FLOAT_EQ(sprite->height, sizedHeight) << name;
  }
}

TEST_F(SetSizeTest, TheFirstSpriteAmongTheChildrenIsSizedWhenTheObjectHasNone) {
  Sprite("SetSizeChild", 60, 30);
  GameObject* item = CreateObject("item");
  GameObject* icon = CreateObject("icon", item);
  // An inactive child has to be found as well. Its 60 by 30 image grows by 1.5 to 90 by 45.
  icon->SetActive(false);
  auto* sprite = icon->AddComponent<UISprite>();
  sprite->spriteName = "SetSizeChild";
  Util::SetSize(90, item);
  EXPECT_FLOAT_EQ(sprite->width, 90);
  EXPECT_FLOAT_EQ(sprite->height, 45);
}

TEST_F(SetSizeTest, AnUnknownImageIsLeftWithoutSize) {
  GameObject* item = CreateObject("item");
  auto* sprite = item->AddComponent<UISprite>();
  sprite->spriteName = "NoSuchSprite";
  Util::SetSize(100, item);
  EXPECT_EQ(sprite->width, 0);
  EXPECT_EQ(sprite->height, 0);
  // An object without a sprite and a null object only have to be accepted; there is no result to
  // compare.
  Util::SetSize(100, CreateObject("no sprite"));
  Util::SetSize(100, nullptr);
}

}  // namespace
}  // namespace tarn::testing
