/*
 * Turns a sprite name into a file path and a natural size by reading the image's own header, and
 * keeps each answer, hit or miss, in a map. Lookup tries that map, then checks the name, then
 * tries an .svg and a .png file through ReadSprite, which picks the size reader by extension.
 * AddFile uses the same reader but replaces what the map holds under its name.
 */
#include "runtime/ui/sprite_atlas.h"

#include <algorithm>
#include <cstdlib>

#include "platform/storage.h"
#include "platform/ui.h"
#include "runtime/engine/engine.h"

namespace tarn {

// Compares character ranges directly, so the locale has no say. A name of 64 characters passes; 65
// characters or none do not.
bool IsSpriteName(std::string_view name) {
  constexpr size_t kLongest = 64;
  return !name.empty() && name.size() <= kLongest && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-';
  });
}

}  // namespace tarn

namespace tarn::ui {
namespace {

// The number of attribute="123" or attribute="123px" inside an element's tag.
bool ReadLength(std::string_view tag, std::string_view attribute, float& out) {
  // Goes on past a match that is only the tail of another attribute: in stroke-width="2"
  // width="40" the first hit follows a '-', so it is skipped and 40 is read.
  for (size_t at = tag.find(attribute); at != std::string_view::npos;
       at = tag.find(attribute, at + 1)) {
    const bool wordStart = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' ||
                                      tag[at - 1] == '\t' || tag[at - 1] == '\r');
    size_t i = at + attribute.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (!wordStart || i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::string number(tag.substr(i + 1, tag.find(tag[i], i + 1) - i - 1));
    char* end = nullptr;
    out = std::strtof(number.c_str(), &end);
    // "120" and "120px" pass, while "100%", "0" and an empty value fail. The first well-formed
    // attribute decides; no later one is tried.
    return end != number.c_str() && (*end == '\0' || std::string_view(end) == "px") && out > 0;
  }
  return false;
}

}  // namespace

// Searches only up to the first '>' after "<svg", so the width of a shape inside the drawing is
// not taken for the document's. On false, size.x may already have been written.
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
  // The two sizes are the four-byte numbers at offsets 16 and 20, so 24 bytes are the least that
  // holds both.
  if (bytes.size() < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (static_cast<unsigned char>(bytes[i]) != kSignature[i]) return false;
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    // Without the cast, a byte of 0x80 or more would be negative where char is signed, and its
    // sign bits would overwrite the bytes already gathered.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  size = {static_cast<float>(be32(16)), static_cast<float>(be32(20))};
  return size.x > 0 && size.y > 0;
}

namespace {

// The file's path and natural size; an empty path (and one log line) when its size cannot be
// read. found tells whether the file exists.
SpriteInfo ReadSprite(std::string_view name, const std::string& relative, bool& found) {
  SpriteInfo info;
  std::string contents;
  found = ReadResource(relative, contents);
  if (!found) return info;
  const bool svg = relative.ends_with(".svg");
  if (svg ? ReadSvgSize(contents, info.size) : ReadPngSize(contents, info.size)) {
    info.path = ResourcePath(relative);
  } else {
    engine::LogLine("sprite \"" + std::string(name) + "\": " + ResourcePath(relative) +
                    " has no readable size; fix its width/height");
  }
  return info;
}

}  // namespace

const SpriteInfo& SpriteAtlas::Lookup(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  // The name becomes part of a file path: one that is not a sprite name could leave sprites/.
  if (!name.empty() && !IsSpriteName(name)) {
    DebugLog("sprite \"" + std::string(name) + "\": not a sprite name; nothing is drawn");
    return cache_.emplace(std::string(name), SpriteInfo{}).first->second;
  }
  SpriteInfo info;
  bool found = false;
  for (const char* extension : {".svg", ".png"}) {
    info = ReadSprite(name, "sprites/" + std::string(name) + extension, found);
    // A file that exists ends the search even when its size is unreadable, so a broken .svg is
    // reported and not hidden by a .png of the same name.
    if (found) break;
  }
  if (!found && !name.empty())
    engine::LogLine("no sprite named \"" + std::string(name) + "\" in sprites/ of the assets; " +
                    "add sprites/" + std::string(name) + ".svg");
  return cache_.emplace(std::string(name), std::move(info)).first->second;
}

const SpriteInfo& SpriteAtlas::AddFile(std::string name, std::string_view relativePath) {
  bool found = false;
  SpriteInfo info = ReadSprite(name, std::string(relativePath), found);
  if (!found) engine::LogLine("sprite \"" + name + "\": no resource " + std::string(relativePath));
  // Map entries do not move, so a reference handed out earlier for this name stays valid and shows
  // the new values.
  auto& slot = cache_[std::move(name)];
  slot = std::move(info);
  return slot;
}

SpriteAtlas& SpriteAtlas::Shared() {
  static SpriteAtlas atlas;
  return atlas;
}

}  // namespace tarn::ui
