#include "runtime/ui/sprite_atlas.h"

#include <cstdlib>
#include <regex>

#include "platform/storage.h"
#include "runtime/engine/engine.h"

namespace tarn::ui {
namespace {

bool ReadLength(std::string_view tag, const char* attribute, float& out) {
  const std::regex pattern(std::string("\\s") + attribute + "\\s*=\\s*[\"']\\s*([0-9.]+)\\s*(px)?\\s*[\"']");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(tag.begin(), tag.end(), match, pattern)) return false;
  out = std::strtof(match[1].str().c_str(), nullptr);
  return out > 0;
}

}  // namespace

bool ReadSvgSize(std::string_view document, Vector2& size) {
  const size_t open = document.find("<svg");
  if (open == std::string_view::npos) return false;
  const size_t close = document.find('>', open);
  if (close == std::string_view::npos) return false;
  const std::string_view tag = document.substr(open, close - open);
  return ReadLength(tag, "width", size.x) && ReadLength(tag, "height", size.y);
}

bool ReadPngSize(std::string_view bytes, Vector2& size) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (static_cast<unsigned char>(bytes[i]) != kSignature[i]) return false;
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  size = {static_cast<float>(be32(16)), static_cast<float>(be32(20))};
  return size.x > 0 && size.y > 0;
}

const SpriteInfo& SpriteAtlas::Lookup(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  SpriteInfo info;
  std::string contents;
  for (const char* extension : {".svg", ".png"}) {
    const std::string relative = "sprites/" + std::string(name) + extension;
    if (!ReadResource(relative, contents)) continue;
    const bool svg = extension[1] == 's';
    if (svg ? ReadSvgSize(contents, info.size) : ReadPngSize(contents, info.size)) {
      info.path = ResourcePath(relative);
    } else {
      engine::LogLine("sprite \"" + std::string(name) + "\": " + ResourcePath(relative) +
                      " has no readable size; fix its width/height");
    }
    break;
  }
  if (info.path.empty() && !name.empty() && contents.empty())
    engine::LogLine("no sprite named \"" + std::string(name) + "\" in sprites/ of the assets; " +
                    "add sprites/" + std::string(name) + ".svg");
  return cache_.emplace(std::string(name), std::move(info)).first->second;
}

SpriteAtlas& SpriteAtlas::Shared() {
  static SpriteAtlas atlas;
  return atlas;
}

}  // namespace tarn::ui
