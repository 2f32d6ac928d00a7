// Sprite names to image files under sprites/ of the resources, and their natural sizes, known
// without a renderer (headless runs size widgets by them).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace tarn::ui {

struct SpriteInfo {
  std::string path;  // empty when no file has that name
  Vector2 size{};    // natural size in canvas units
};

class SpriteAtlas {
 public:
  // An unknown name logs one line the first time it is asked for.
  const SpriteInfo& Lookup(std::string_view name);
  // Names an image kept elsewhere under the resources (the house-ad creatives in ads/).
  const SpriteInfo& AddFile(std::string name, std::string_view relativePath);

  static SpriteAtlas& Shared();

 private:
  std::map<std::string, SpriteInfo, std::less<>> cache_;
};

// The width and height attributes of an SVG document, or of a PNG file's header.
bool ReadSvgSize(std::string_view document, Vector2& size);
bool ReadPngSize(std::string_view bytes, Vector2& size);

}  // namespace tarn::ui
