// The atlas turns sprite names into files under sprites/ of the resources, and nothing else:
// whatever name it is given, it opens no file outside the resource folders.
#include "runtime/ui/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage.h"
#include "platform/ui.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "storage/temp_folder.h"

namespace tarn::ui {
namespace {

namespace fs = std::filesystem;

// The files inside and outside the sprite folder all hold this same valid picture, so a lookup
// that strayed to one of them would not be turned down for its contents.
constexpr const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"/>)";

// Letters, digits, spaces, hyphens and underscores pass. Separators, dots, control characters and
// bytes beyond ASCII do not, nor does an empty name.
TEST(SpriteName, OnlyTheCataloguesOwnForm) {
  for (const char* name : {"UserIcon_01", "computer_button 2", "Goat-white", "a", "Emoji_Tiger"})
    EXPECT_TRUE(IsSpriteName(name)) << name;
  for (const char* name : {"", "../secret", "sprites/UserIcon_01", "UserIcon_01.svg", "/etc/passwd",
                           "..", "a\\b", "tab\there", "new\nline", "\xc3\x89moji"})
    EXPECT_FALSE(IsSpriteName(name)) << name;
  // The longest name allowed is 64 characters, that length included.
  EXPECT_TRUE(IsSpriteName(std::string(64, 'x')));
  EXPECT_FALSE(IsSpriteName(std::string(65, 'x')));
}

class SpriteAtlasTest : public ::testing::Test {
 protected:
  // The root is the folder "assets" inside the temporary one, so outside.svg lies exactly one
  // level above it and a single ".." from the root would reach it.
  void SetUp() override {
    fs::create_directories(Root() / "sprites");
    std::ofstream(Root() / "sprites" / "Good.svg") << kSvg;
    std::ofstream(Root() / "secret.svg") << kSvg;         // in the resources, not a sprite
    std::ofstream(temp_.path() / "outside.svg") << kSvg;  // outside every resource folder
    engine::SetResourceRoots({Root().string()});
    engine::SetLogSink([](std::string_view) {});
  }
  // The roots and the log sink are set through free functions and not on engine_, so they are
  // cleared by hand here, before temp_ deletes the folder that the roots name.
  void TearDown() override {
    engine::SetResourceRoots({});
    engine::SetLogSink(nullptr);
  }
  fs::path Root() const { return temp_.path() / "assets"; }

  // Declared before engine_ and so destroyed after it: the folder outlives the engine.
  testing::TempFolder temp_;
  engine::Engine engine_;
};

TEST_F(SpriteAtlasTest, ANameThatIsAPathFindsNoFile) {
  SpriteAtlas atlas;
  // A proper name must work first, or the empty paths below could just mean that the roots are
  // wrong.
  EXPECT_EQ(atlas.Lookup("Good").path, (Root() / "sprites" / "Good.svg").string());
  // With ".svg" added, each of these would lead from sprites/ to a file that SetUp did create, so
  // an empty result comes from refusing the name and not from a missing file.
  for (const std::string& name :
       std::vector<std::string>{"../secret", "../../outside", (temp_.path() / "outside").string(),
                                std::string("./../secret")}) {
    SCOPED_TRACE(name);
    const SpriteInfo& info = atlas.Lookup(name);
    EXPECT_EQ(info.path, "");
    EXPECT_EQ(info.size.x, 0);
  }
}

TEST_F(SpriteAtlasTest, ResourcesAreReadOnlyFromInsideTheRoots) {
  std::string contents;
  EXPECT_TRUE(ReadResource("sprites/Good.svg", contents));
  for (const std::string& path :
       std::vector<std::string>{"../outside.svg", "sprites/../../outside.svg",
                                (temp_.path() / "outside.svg").string(), std::string("")}) {
    SCOPED_TRACE(path);
    // contents still holds the text of Good.svg from the read above, so the refusal shows in the
    // return value and the empty path.
    EXPECT_EQ(ResourcePath(path), "");
    EXPECT_FALSE(ReadResource(path, contents));
  }
  // The parent of the root exists as a folder, yet it is not given out.
  EXPECT_EQ(engine::ResourceFolder(".."), "");
}

}  // namespace
}  // namespace tarn::ui
