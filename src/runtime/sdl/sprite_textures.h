// Sprite images as textures, loaded once per file through SDL2_image. SVG sprites are rasterised at
// the size they are shown at (in steps of about a fifth, so that a sprite being scaled is not
// redrawn every frame); PNG sprites are used as they are. The first frame's SVG sprites can be
// rasterised ahead, on other threads, while the window opens.
#pragma once

#include <SDL_render.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace tarn::sdl {

struct SpriteWanted {
  std::string path;
  float pixelWidth = 0, pixelHeight = 0;
};

// Starts rasterising those sprites on worker threads, for the next SpriteTextures that wants them
// at those sizes; what an earlier call started and nothing took is dropped.
void PrefetchSprites(const std::vector<SpriteWanted>& wanted);
// Waits for the workers and drops what nothing took.
void DropPrefetchedSprites();
// How many pictures drawn ahead wait to be taken, once the workers are done (for tests).
size_t PrefetchedSpritesWaiting();

// An SVG sprite's source, kept for rasterising at new sizes.
struct SvgDocument {
  std::string text;
  Vector2 naturalSize;
};

class SpriteTextures {
 public:
  explicit SpriteTextures(SDL_Renderer* renderer);
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  // A texture for the file shown at that many pixels, or null for a file that cannot be read
  // (said once per file).
  SDL_Texture* Get(const std::string& path, float pixelWidth, float pixelHeight);
  // Drops every texture (the renderer lost them).
  void Clear();

  // How many pictures of that file exist now (for tests).
  size_t Rasterisations(const std::string& path) const;

 private:
  struct Picture {
    int step = 0;  // scale 2^(step/4) of the natural size; unused for PNG
    SDL_Texture* texture = nullptr;
    uint64_t lastUse = 0;
  };
  struct Image {
    bool failed = false;
    bool isSvg = false;
    SvgDocument svg;
    std::vector<Picture> pictures;
  };

  bool Load(const std::string& path, Image& image, std::string& why);
  SDL_Texture* Rasterise(const std::string& path, Image& image, int step);
  SDL_Texture* Upload(SDL_Surface* surface);

  SDL_Renderer* renderer_;
  int maxTextureSize_;
  uint64_t uses_ = 0;
  std::map<std::string, Image, std::less<>> images_;
};

}  // namespace tarn::sdl
