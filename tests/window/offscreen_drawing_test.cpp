// The sprite and text caches on SDL's software renderer, which needs no screen: sprites are
// rasterised once per size step, text is wrapped or shrunk to its box without breaking UTF-8.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/engine/engine.h"
#include "runtime/sdl/sprite_textures.h"
#include "runtime/sdl/text_renderer.h"

namespace tarn::sdl {
namespace {

const std::string kSprites = std::string(TARN_WINDOW_FIXTURES) + "/sprites/";

// The renderer draws straight into surface_, so results can be read back from its memory. The
// caches under test are locals of the test bodies and are therefore gone before TearDown destroys
// the renderer that their textures belong to.
class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four bytes a pixel lets Pixels read whole Uint32 values. Textures passed to it must fit
    // within 256 x 256.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    engine::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it is taken out before the fixture goes away.
    engine::SetLogSink({});
    // The renderer goes first because it draws into the surface.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // A null texture gives 0 x 0: the query fails and leaves the size untouched.
  static SDL_Point Size(SDL_Texture* texture) {
    SDL_Point size{};
    SDL_QueryTexture(texture, nullptr, nullptr, &size.x, &size.y);
    return size;
  }

  // The texture's pixels, copied unblended onto the target.
  std::vector<Uint32> Pixels(SDL_Texture* texture) {
    const SDL_Point size = Size(texture);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Without blending the alpha is copied as well, so transparent pixels compare exactly. The
    // texture keeps this mode afterwards.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const SDL_Rect at{0, 0, size.x, size.y};
    SDL_RenderCopy(renderer_, texture, nullptr, &at);
    // SDL may hold drawing commands back in a batch; the surface is sure to show them only after
    // the flush.
    SDL_RenderFlush(renderer_);
    std::vector<Uint32> pixels;
    for (int y = 0; y < size.y; ++y) {
      // Rows are stepped by the pitch in bytes, which may be more than the width times four.
      const auto* row = reinterpret_cast<const Uint32*>(
          static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
      pixels.insert(pixels.end(), row, row + size.x);
    }
    return pixels;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(OffscreenTest, SvgSpritesAreRasterisedOncePerSizeStepAtLeastAsLargeAsShown) {
  SpriteTextures sprites(renderer_);
  const std::string swatch = kSprites + "swatch.svg";  // 100 x 100
  SDL_Texture* natural = sprites.Get(swatch, 100, 100);
  ASSERT_NE(natural, nullptr);
  EXPECT_EQ(Size(natural).x, 100);
  // The larger demand decides: the height of 90 would fit the first picture, but the width of 101
  // does not.
  SDL_Texture* bigger = sprites.Get(swatch, 101, 90);
  EXPECT_NE(bigger, natural);
  EXPECT_EQ(sprites.Get(swatch, 115, 115), bigger) << "within one step: the same picture";
  EXPECT_EQ(sprites.Get(swatch, 100, 100), natural) << "kept";
  for (int shown : {20, 37, 120, 230, 400, 999}) {
    const SDL_Point size = Size(sprites.Get(swatch, static_cast<float>(shown), 10));
    EXPECT_GE(size.x, shown);
    // A step is a factor of 1.2, so a picture is less than that much too large, with one pixel
    // allowed for rounding up.
    EXPECT_LT(size.x, shown * 1.2 + 1) << shown;
  }
  // The requests need seven different sizes: 100, the step above it, and one each for 20, 37, 230,
  // 400 and 999. Six can hold only if older ones were let go, so the pointers from before the loop
  // are not used after it.
  EXPECT_LE(sprites.Rasterisations(swatch), 6u) << "only a few sizes are kept";
  EXPECT_TRUE(log_.empty());
}

TEST_F(OffscreenTest, SpritesDrawnAheadAreTakenAtTheirSizeStepAndTheRestDropped) {
  const std::string swatch = kSprites + "swatch.svg";  // 100 x 100
  // Steps 0, 1, 1 and 5; a file that cannot be read gives nothing.
  PrefetchSprites({{swatch, 100, 100},
                   {swatch, 105, 105},
                   {swatch, 115, 110},
                   {swatch, 230, 10},
                   {kSprites + "gone.svg", 50, 50}});
  // 105 and 115 share the step that ends at 120, so four readable requests leave three pictures.
  // 230 lies between 100 x 1.2^4 = 207 and 100 x 1.2^5 = 249, hence step 5.
  EXPECT_EQ(PrefetchedSpritesWaiting(), 3u);
  SpriteTextures sprites(renderer_);
  SDL_Texture* ahead = sprites.Get(swatch, 100, 100);
  ASSERT_NE(ahead, nullptr);
  // Taking a picture removes it from those waiting, so it can serve one cache once.
  EXPECT_EQ(PrefetchedSpritesWaiting(), 2u);
  EXPECT_NE(sprites.Get(swatch, 50, 50), nullptr) << "not drawn ahead: drawn here";
  EXPECT_EQ(PrefetchedSpritesWaiting(), 2u);

  // A second cache starts empty, and the picture for 100 has already been taken, so this one has
  // to draw its own to compare with.
  SpriteTextures own(renderer_);
  SDL_Texture* drawnHere = own.Get(swatch, 100, 100);
  EXPECT_EQ(Pixels(ahead), Pixels(drawnHere)) << "the same picture either way";
  // The waiting pictures are shared by the whole process, not held by a cache; left alone they
  // would still be there for the next test.
  DropPrefetchedSprites();
  EXPECT_EQ(PrefetchedSpritesWaiting(), 0u);
  EXPECT_EQ(own.Get(swatch, 230, 10), own.Get(swatch, 230, 10));
  // The unreadable file in the list above left no line either: a failed picture drawn ahead is
  // silent.
  EXPECT_TRUE(log_.empty());
}

TEST_F(OffscreenTest, PngSpritesLoadAsTheyAreAndBadFilesAreSkippedWithOneLine) {
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "tarn-sprite.png";
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_EQ(IMG_SavePNG(pixels, png.c_str()), 0);
  SDL_FreeSurface(pixels);
  SpriteTextures sprites(renderer_);
  SDL_Texture* texture = sprites.Get(png.string(), 300, 300);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(Size(texture).x, 12);
  // A PNG has one natural size, so any size asked for gives the same texture.
  EXPECT_EQ(sprites.Get(png.string(), 10, 10), texture);

  // Two files that do not exist, and one that is no picture.
  for (const std::string& bad : {kSprites + "gone.svg", kSprites + "gone.png",
                                 std::string(TARN_WINDOW_FIXTURES) + "/no-fonts.conf"}) {
    log_.clear();
    EXPECT_EQ(sprites.Get(bad, 50, 50), nullptr) << bad;
    // The failure is remembered for the file and not for the size, so a second request at another
    // size adds no second line.
    EXPECT_EQ(sprites.Get(bad, 80, 80), nullptr) << bad;
    ASSERT_EQ(log_.size(), 1u) << bad;
    EXPECT_NE(log_[0].find(bad), std::string::npos) << log_[0];
  }
  std::filesystem::remove(png);
}

// Reads the length of each character from the top bits of its first byte, then checks that the
// bytes after it begin with 10. For example 0xE2 shifted right by 4 is 14, so two more bytes must
// follow. A stray continuation byte has length 0 and fails, as does a character cut off at the
// end. An empty string passes.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t length = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST_F(OffscreenTest, TextWrapsAtTheBoxOrShrinksToFitIt) {
  TextRenderer text(renderer_);
  ASSERT_TRUE(text.Available()) << (log_.empty() ? "" : log_[0]);
  struct Case {
    const char* what;
    std::string text;
    int size, box;
    bool wrap;
  };
  // Twelve characters of two or three bytes, 28 bytes in all, with no space to wrap at. A cut at a
  // random byte would often split a character.
  const std::string accents =
      "\xC3\xA9\xC3\xA8\xE2\x82\xAC\xC3\xA9\xC3\xA8\xE2\x82\xAC\xC3\xA9"
      "\xC3\xA8\xE2\x82\xAC\xC3\xA9\xC3\xA8\xE2\x82\xAC";
  const Case cases[] = {
      {"words wrap", "the quick brown fox jumps over the lazy dog", 32, 200, true},
      {"a long word is cut between characters", accents + accents, 40, 90, true},
      {"line breaks are kept", "one\ntwo\n\nfour", 32, 400, true},
      {"a long line shrinks", "a line far too long for its little box", 40, 150, false},
      {"no box: as it is", "a line far too long for its little box", 40, 0, false},
  };
  for (const Case& c : cases) {
    const TextRenderer::Layout& layout = text.LayOut(c.text, false, c.size, c.box, c.wrap);
    ASSERT_FALSE(layout.lines.empty()) << c.what;
    std::string joined;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      EXPECT_TRUE(ValidUtf8(layout.lines[i])) << c.what;
      if (c.box > 0) {
        EXPECT_LE(layout.widths[i], c.box) << c.what << ": " << layout.lines[i];
      }
      joined += layout.lines[i];
    }
    std::string letters = c.text;
    // Wrapping may drop the spaces and line breaks at which it splits, so both sides are compared
    // without them.
    std::erase_if(letters, [](char ch) { return ch == ' ' || ch == '\n'; });
    std::erase_if(joined, [](char ch) { return ch == ' '; });
    EXPECT_EQ(joined, letters) << c.what << ": nothing lost";
    if (c.wrap) {
      EXPECT_EQ(layout.pixelSize, c.size) << c.what;
    }
  }
  // Greedy: no line could have taken the next line's first word.
  const TextRenderer::Layout& words =
      text.LayOut("the quick brown fox jumps over the lazy dog", false, 32, 200, true);
  // Stops here if there are too few lines, since the loop needs neighbours to compare.
  ASSERT_GE(words.lines.size(), 3u);
  for (size_t i = 0; i + 1 < words.lines.size(); ++i) {
    // When the next line is a single word, find gives npos and substr takes the whole line.
    const std::string longer =
        words.lines[i] + " " + words.lines[i + 1].substr(0, words.lines[i + 1].find(' '));
    // No box and no wrapping gives the natural width of the joined line, which must be over the
    // box's 200.
    EXPECT_GT(text.LayOut(longer, false, 32, 0, false).widths[0], 200) << longer;
  }
  // The empty line between the two breaks counts as a line of its own.
  EXPECT_EQ(text.LayOut("one\ntwo\n\nfour", false, 32, 400, true).lines.size(), 4u);
  const TextRenderer::Layout& shrunk =
      text.LayOut("a line far too long for its little box", false, 40, 150, false);
  EXPECT_LT(shrunk.pixelSize, 40);
  EXPECT_GT(shrunk.widths[0], 150 * 0.85) << "shrunk no further than needed";
  EXPECT_EQ(text.LayOut("a line far too long for its little box", false, 40, 0, false).pixelSize,
            40);
}

}  // namespace
}  // namespace tarn::sdl
