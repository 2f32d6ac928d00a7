/*
 * Draws labels from cached layouts and cached line textures. Place does the shared work for Draw
 * and Reach: it has LayOut choose the lines and the font size, has Rendered supply a texture for
 * each line, and works out the positions in window pixels. Fonts are searched for on another
 * thread from construction on, and the first use that needs them waits for the result. EndFrame
 * advances frame_, the clock by which unused layouts and textures are released, so it belongs
 * after the frame's drawing.
 */
#include "runtime/sdl/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "runtime/engine/engine.h"
#include "runtime/sdl/geometry.h"

namespace tarn::sdl {
namespace {

constexpr int kMinPixels = 4, kMaxPixels = 512;
constexpr uint64_t kForgetAfterFrames = 600;  // about ten seconds of animation
constexpr uint64_t kSweepEveryFrames = 120;
constexpr size_t kMaxOpenFonts = 32;  // a label being scaled opens a size per step

// The byte length of the first `count` UTF-8 characters of text.
size_t Utf8Prefix(const std::string& text, int count) {
  // Steps over a lead byte and then its continuation bytes (10xxxxxx), so a character is not
  // split: one character of "éa" is 2 bytes.
  size_t at = 0;
  for (int i = 0; i < count && at < text.size(); ++i) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

template <class Map>
void ForgetUnused(Map& map, uint64_t now, void (*release)(typename Map::mapped_type&)) {
  // lastUse is a past value of the same counter, so the unsigned difference cannot wrap. erase
  // returns the next entry, which keeps the loop valid.
  for (auto it = map.begin(); it != map.end();) {
    if (now - it->second.lastUse > kForgetAfterFrames) {
      release(it->second);
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

// The search captures nothing and returns its result by value, so the thread shares no members
// with this object.
TextRenderer::TextRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), search_(std::async(std::launch::async, [] {
        FontSearch search;
        search.found = FindSystemFonts(search.files, search.why);
        return search;
      })) {}

// get() empties the future, so the body runs once and later calls return at the first line.
// SDL_ttf is started here, on the caller's thread, not on the search's.
void TextRenderer::FinishFontSearch() {
  if (!search_.valid()) return;
  const FontSearch search = search_.get();
  if (!search.found) {
    engine::LogLine(search.why + "; labels are not drawn");
    return;
  }
  if (TTF_Init() != 0) {
    engine::LogLine(std::string("cannot start SDL_ttf (") + TTF_GetError() +
                    "); labels are not drawn");
    return;
  }
  regularFile_ = search.files.regular;
  boldFile_ = search.files.bold;
  syntheticBold_ = search.files.boldIsRegular;
  // Opening one font of arbitrary size proves that the file is usable; the message has to be built
  // before TTF_Quit.
  available_ = Font(32, false) != nullptr;
  if (!available_) {
    engine::LogLine("cannot open the font " + regularFile_ + " (" + TTF_GetError() +
                    "); labels are not drawn");
    TTF_Quit();
  }
}

bool TextRenderer::Available() {
  FinishFontSearch();
  return available_;
}

TextRenderer::~TextRenderer() {
  // The search may still be running if no label was ever wanted. After that the order matters:
  // fonts are closed while SDL_ttf is still up, and textures go while the renderer exists.
  if (search_.valid()) search_.wait();
  ClearTextures();
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  if (available_) TTF_Quit();
}

// Layouts stay, as they hold text and measurements and no textures; Rendered makes the lines again
// when they are next drawn.
void TextRenderer::ClearTextures() {
  for (auto& [key, line] : lines_) SDL_DestroyTexture(line.texture);
  lines_.clear();
}

// The returned font is good until the next call, which may close every open font to make room.
// Callers fetch it again instead of keeping it.
TTF_Font* TextRenderer::Font(int pixelSize, bool bold) {
  const std::pair key{pixelSize, bold};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (fonts_.size() >= kMaxOpenFonts) {  // sizes in use are opened again on demand
    for (auto& [size, open] : fonts_) TTF_CloseFont(open);
    fonts_.clear();
  }
  TTF_Font* font = TTF_OpenFont((bold ? boldFile_ : regularFile_).c_str(), pixelSize);
  if (!font) return nullptr;
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  // The bold file is the regular one in this case, so SDL_ttf thickens the glyphs; the style is
  // set before measuring, so widths include it.
  if (bold && syntheticBold_) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_.emplace(key, font);
  return font;
}

int TextRenderer::Width(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Greedy: words join the current line while it fits. With room for five equal characters, "aa bb
// cc" gives "aa bb" and "cc". An empty paragraph still yields one empty line, which keeps blank
// lines in the text.
void TextRenderer::Wrap(TTF_Font* font, const std::string& paragraph, int maxWidth,
                        Layout& layout) {
  std::string current;
  auto push = [&](std::string line) {
    layout.widths.push_back(Width(font, line));
    layout.lines.push_back(std::move(line));
  };
  size_t start = 0;
  while (start <= paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string::npos) end = paragraph.size();
    std::string word = paragraph.substr(start, end - start);
    // Goes one past the end after the last word, which ends the loop.
    start = end + 1;
    if (word.empty() && !current.empty()) continue;  // runs of spaces break as one
    const std::string joined = current.empty() ? word : current + " " + word;
    if (Width(font, joined) <= maxWidth) {
      current = joined;
      continue;
    }
    if (!current.empty()) push(std::exchange(current, {}));
    // A word wider than the box is cut where it reaches the edge.
    while (Width(font, word) > maxWidth) {
      int extent = 0, count = 0;
      TTF_MeasureUTF8(font, word.c_str(), maxWidth, &extent, &count);
      // In a box narrower than one character the count is 0; taking at least one character makes
      // sure the loop ends.
      const size_t cut = Utf8Prefix(word, std::max(count, 1));
      push(word.substr(0, cut));
      word.erase(0, cut);
    }
    current = word;
  }
  push(current);
}

// The key holds the size asked for, not the shrunk one, so a label that had to shrink is found at
// once the next time. Wrapped text keeps its size; unwrapped text shrinks until its widest line
// fits or the minimum is reached.
const TextRenderer::Layout& TextRenderer::LayOut(const std::string& text, bool bold, int pixelSize,
                                                 int maxWidth, bool wrap) {
  FinishFontSearch();
  std::string key = text;
  // The separator keeps text that ends in digits apart from the size: "A1" at 20 and "A" at 120
  // get different keys.
  key += '\x1f' + std::to_string(pixelSize) + (bold ? 'b' : 'r') + (wrap ? 'w' : 's') +
         std::to_string(maxWidth);
  auto [it, added] = layouts_.try_emplace(std::move(key));
  Layout& layout = it->second;
  layout.lastUse = frame_;
  if (!added) return layout;

  std::vector<std::string> paragraphs;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    paragraphs.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  int size = std::clamp(pixelSize, kMinPixels, kMaxPixels);
  for (;;) {
    TTF_Font* font = Font(size, bold);
    if (!font) break;
    layout.pixelSize = size;
    layout.fontHeight = TTF_FontHeight(font);
    layout.lines.clear();
    layout.widths.clear();
    for (const std::string& paragraph : paragraphs) {
      if (wrap && maxWidth > 0) {
        Wrap(font, paragraph, maxWidth, layout);
      } else {
        layout.lines.push_back(paragraph);
        layout.widths.push_back(Width(font, paragraph));
      }
    }
    // There is at least one paragraph, and each adds at least one width, so the range is not
    // empty.
    const int widest = *std::max_element(layout.widths.begin(), layout.widths.end());
    if (wrap || maxWidth <= 0 || widest <= maxWidth || size <= kMinPixels) break;
    // Shrink in proportion, then by single pixels: glyph widths do not scale exactly.
    const int scaled = size * maxWidth / widest;
    size = std::max(kMinPixels, std::min(size - 1, scaled));
  }
  return layout;
}

// The size is the one LayOut settled on. Place holds several of the returned pointers at once, so
// adding to lines_ must not move its elements.
const TextRenderer::Line* TextRenderer::Rendered(const std::string& text, int pixelSize,
                                                 bool bold) {
  std::string key = text;
  key += '\x1f' + std::to_string(pixelSize) + (bold ? 'b' : 'r');
  auto [it, added] = lines_.try_emplace(std::move(key));
  Line& line = it->second;
  line.lastUse = frame_;
  if (added) {
    TTF_Font* font = Font(pixelSize, bold);
    // Rendered in white because Draw tints the texture: one serves every colour and the shadow
    // too.
    SDL_Surface* surface =
        font ? TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (surface) {
      line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      line.width = surface->w;
      line.height = surface->h;
      SDL_FreeSurface(surface);
      if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
    }
  }
  // A failure is cached as an entry without a texture and is not tried again while the line stays
  // in use.
  return line.texture ? &line : nullptr;
}

TextRenderer::Placed TextRenderer::Place(const ui::DrawItem& label, const CanvasView& view) {
  Placed placed;
  if (!Available()) return placed;
  const int pixelSize = static_cast<int>(std::lround(label.fontSize * view.scale));
  // Below 2 pixels nothing is drawn; 2 and 3 are raised to the minimum in LayOut.
  if (pixelSize < 2) return placed;
  const float boxWidth = std::fabs(label.size.x) * view.scale;
  const SDL_FPoint centre = view.ToPixels(label.center);
  if (label.text.empty()) {
    if (!label.caret) return placed;
    float x = centre.x;
    if (label.alignment == UILabel::Alignment::Left) x = centre.x - boxWidth / 2;
    if (label.alignment == UILabel::Alignment::Right) x = centre.x + boxWidth / 2;
    placed.caret = CaretBar(x, centre.y - pixelSize * 0.6f, pixelSize);
    return placed;
  }
  const Layout& layout =
      LayOut(label.text, label.bold, pixelSize, static_cast<int>(std::floor(boxWidth)), label.wrap);
  if (layout.pixelSize == 0) return placed;

  const float advance = layout.pixelSize * label.lineSpacing;
  // The first line takes the font height and each further one an advance. Three lines of height 38
  // at size 32 and spacing 1.2 make 38 + 2 * 38.4 = 114.8, centred on the label.
  const float blockHeight = layout.fontHeight + advance * (layout.lines.size() - 1);
  const float top = centre.y - blockHeight / 2;
  placed.shadowOffset = std::max(1, static_cast<int>(std::lround(layout.pixelSize * 0.06f)));
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    if (layout.lines[i].empty()) continue;
    const Line* line = Rendered(layout.lines[i], layout.pixelSize, label.bold);
    if (!line) continue;
    float x = centre.x - line->width / 2.0f;
    if (label.alignment == UILabel::Alignment::Left) x = centre.x - boxWidth / 2;
    if (label.alignment == UILabel::Alignment::Right) x = centre.x + boxWidth / 2 - line->width;
    const SDL_Rect at{static_cast<int>(std::lround(x)),
                      static_cast<int>(std::lround(top + advance * i)), line->width, line->height};
    placed.lines.push_back({line, at});
    if (label.caret && i + 1 == layout.lines.size())
      placed.caret = CaretBar(static_cast<float>(at.x + at.w), static_cast<float>(at.y), at.h);
  }
  return placed;
}

void TextRenderer::Draw(const ui::DrawItem& label, const CanvasView& view) {
  const Placed placed = Place(label, view);
  const SDL_Color colour = ToSdlColor(label.color);
  const SDL_Color shadow = ToSdlColor(label.shadowColor, label.color.a);
  for (const auto& [line, at] : placed.lines) {
    if (label.shadow && shadow.a > 0) {
      const SDL_Rect behind{at.x + placed.shadowOffset, at.y + placed.shadowOffset, at.w, at.h};
      // The tint stays on the shared texture, so both colour and alpha are set before each copy,
      // whatever the last label left there.
      SDL_SetTextureColorMod(line->texture, shadow.r, shadow.g, shadow.b);
      SDL_SetTextureAlphaMod(line->texture, shadow.a);
      SDL_RenderCopy(renderer_, line->texture, nullptr, &behind);
    }
    SDL_SetTextureColorMod(line->texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(line->texture, colour.a);
    SDL_RenderCopy(renderer_, line->texture, nullptr, &at);
  }
  if (placed.caret) {
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(renderer_, &*placed.caret);
  }
}

// The window pixels that Draw may touch, empty if it draws nothing. Both go through Place, so a
// change to the positions there reaches both.
SDL_Rect TextRenderer::Reach(const ui::DrawItem& label, const CanvasView& view) {
  const Placed placed = Place(label, view);
  SDL_Rect reach{};
  auto add = [&reach](const SDL_Rect& r) {
    if (SDL_RectEmpty(&reach))
      reach = r;
    else
      SDL_UnionRect(&reach, &r, &reach);
  };
  for (const auto& [line, at] : placed.lines) {
    add(at);
    if (label.shadow) add({at.x + placed.shadowOffset, at.y + placed.shadowOffset, at.w, at.h});
  }
  if (placed.caret) {
    const SDL_FRect& bar = *placed.caret;
    const int x = static_cast<int>(std::floor(bar.x)), y = static_cast<int>(std::floor(bar.y));
    // Widened to whole pixels and one more, since the bar has fractional edges: x 10.4 and width
    // 2.8 give 10 to 14, five pixels.
    add({x, y, static_cast<int>(std::ceil(bar.x + bar.w)) - x + 1,
         static_cast<int>(std::ceil(bar.y + bar.h)) - y + 1});
  }
  return reach;
}

SDL_FRect TextRenderer::CaretBar(float x, float y, int height) {
  // For a height of 40 the bar is 2.8 wide and 30.4 high, starting 4.8 down; the minimum of 2
  // keeps it visible in small text.
  return {x + 2, y + height * 0.12f, std::max(2.0f, height * 0.07f), height * 0.76f};
}

void TextRenderer::EndFrame() {
  // With a sweep every 120 frames, an entry goes 601 to 720 frames after its last use.
  if (++frame_ % kSweepEveryFrames != 0) return;
  ForgetUnused(
      lines_, frame_, +[](Line& line) { SDL_DestroyTexture(line.texture); });
  ForgetUnused(
      layouts_, frame_, +[](Layout&) {});
}

}  // namespace tarn::sdl
