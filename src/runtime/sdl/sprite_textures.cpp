#include "runtime/sdl/sprite_textures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "runtime/engine/engine.h"
#include "runtime/ui/sprite_atlas.h"

namespace tarn::sdl {
namespace {

constexpr int kStepsPerOctave = 4;
constexpr int kMinStep = -6 * kStepsPerOctave;  // 1/64 of the natural size
constexpr size_t kPicturesPerImage = 6;         // sizes kept per file, the least used go first

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    maxTextureSize_ = std::min({maxTextureSize_, info.max_texture_width, info.max_texture_height});
}

SpriteTextures::~SpriteTextures() {
  Clear();
}

void SpriteTextures::Clear() {
  for (auto& [path, image] : images_)
    for (Picture& picture : image.pictures) SDL_DestroyTexture(picture.texture);
  images_.clear();
}

size_t SpriteTextures::Rasterisations(const std::string& path) const {
  auto it = images_.find(path);
  return it == images_.end() ? 0 : it->second.pictures.size();
}

SDL_Texture* SpriteTextures::Upload(SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

bool SpriteTextures::Load(const std::string& path, Image& image, std::string& why) {
  image.svg = EndsWith(path, ".svg");
  if (!image.svg) {
    SDL_Texture* texture = Upload(IMG_Load(path.c_str()));
    if (!texture) {
      why = IMG_GetError();
      return false;
    }
    image.pictures.push_back({0, texture, uses_});
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  image.document = std::move(text).str();
  Vector2 size;
  if (!in || !ui::ReadSvgSize(image.document, size)) {
    why = in ? "no width and height on its <svg>" : "cannot open the file";
    return false;
  }
  image.naturalWidth = size.x;
  image.naturalHeight = size.y;
  return true;
}

SDL_Texture* SpriteTextures::Rasterise(const std::string& path, Image& image, int step) {
  const float scale = std::exp2(static_cast<float>(step) / kStepsPerOctave);
  const int w =
      std::clamp(static_cast<int>(std::ceil(image.naturalWidth * scale)), 1, maxTextureSize_);
  const int h =
      std::clamp(static_cast<int>(std::ceil(image.naturalHeight * scale)), 1, maxTextureSize_);
  SDL_RWops* source =
      SDL_RWFromConstMem(image.document.data(), static_cast<int>(image.document.size()));
  SDL_Texture* texture = Upload(IMG_LoadSizedSVG_RW(source, w, h));
  SDL_RWclose(source);
  if (!texture) {
    engine::LogLine("cannot draw sprite " + path + " (" + IMG_GetError() + ")");
    image.failed = true;
  }
  return texture;
}

SDL_Texture* SpriteTextures::Get(const std::string& path, float pixelWidth, float pixelHeight) {
  ++uses_;
  auto [it, added] = images_.try_emplace(path);
  Image& image = it->second;
  if (std::string why; added && !Load(path, image, why)) {
    engine::LogLine("cannot read sprite " + path + " (" + why + "); it is not drawn");
    image.failed = true;
  }
  if (image.failed) return nullptr;
  if (!image.svg) {
    image.pictures.front().lastUse = uses_;
    return image.pictures.front().texture;
  }
  const float needed = std::max(pixelWidth / image.naturalWidth, pixelHeight / image.naturalHeight);
  const int step = std::max(
      kMinStep,
      static_cast<int>(std::ceil(std::log2(std::max(needed, 1e-6f)) * kStepsPerOctave - 1e-3f)));
  for (Picture& picture : image.pictures)
    if (picture.step == step) {
      picture.lastUse = uses_;
      return picture.texture;
    }
  SDL_Texture* texture = Rasterise(path, image, step);
  if (!texture) return nullptr;
  if (image.pictures.size() >= kPicturesPerImage) {
    auto oldest =
        std::min_element(image.pictures.begin(), image.pictures.end(),
                         [](const Picture& a, const Picture& b) { return a.lastUse < b.lastUse; });
    SDL_DestroyTexture(oldest->texture);
    image.pictures.erase(oldest);
  }
  image.pictures.push_back({step, texture, uses_});
  return texture;
}

}  // namespace tarn::sdl
