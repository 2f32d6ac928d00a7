// Labels through SDL2_ttf: lines laid out in the label's rectangle (wrapped at its width, or shrunk
// to fit it), aligned, spaced, with an optional drop shadow. Each line is rendered once, in white,
// and tinted when drawn; lines and layouts not drawn for a while are forgotten.
#pragma once

#include <SDL_render.h>

#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/sdl/canvas_view.h"
#include "runtime/sdl/system_fonts.h"
#include "runtime/ui/ui_system.h"

typedef struct _TTF_Font TTF_Font;

namespace tarn::sdl {

class TextRenderer {
 public:
  // Starts looking for the system font, on another thread: the first frame has sprites to draw
  // meanwhile. Without a font it says so once, when text is first wanted, and draws no text.
  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool Available();
  void Draw(const ui::DrawItem& label, const CanvasView& view);
  // The pixels drawing the label can touch (its lines, their shadow and the caret); empty when it
  // draws nothing.
  SDL_Rect Reach(const ui::DrawItem& label, const CanvasView& view);
  // Ends a frame of drawing: forgets what has gone unused for long.
  void EndFrame();
  // Drops every texture (the renderer lost them).
  void ClearTextures();

  struct Layout {
    int pixelSize = 0;
    int fontHeight = 0;
    std::vector<std::string> lines;
    std::vector<int> widths;
    uint64_t lastUse = 0;
  };
  // The lines of a text in a box maxWidth pixels wide (0: no limit) at a font size in pixels.
  const Layout& LayOut(const std::string& text, bool bold, int pixelSize, int maxWidth, bool wrap);

 private:
  struct Line {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUse = 0;
  };

  // Where a label's lines are drawn, and the keyboard caret at the end of the focused field's text.
  struct Placed {
    std::vector<std::pair<const Line*, SDL_Rect>> lines;
    int shadowOffset = 0;
    std::optional<SDL_FRect> caret;
  };
  Placed Place(const ui::DrawItem& label, const CanvasView& view);
  static SDL_FRect CaretBar(float x, float y, int height);

  struct FontSearch {
    bool found = false;
    FontFiles files;
    std::string why;
  };
  // Takes the result of the search once it is needed.
  void FinishFontSearch();
  TTF_Font* Font(int pixelSize, bool bold);
  int Width(TTF_Font* font, const std::string& text);
  void Wrap(TTF_Font* font, const std::string& paragraph, int maxWidth, Layout& layout);
  const Line* Rendered(const std::string& text, int pixelSize, bool bold);

  SDL_Renderer* renderer_;
  std::future<FontSearch> search_;
  bool available_ = false;
  bool syntheticBold_ = false;
  std::string regularFile_, boldFile_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::string, Layout, std::less<>> layouts_;
  std::map<std::string, Line, std::less<>> lines_;
  uint64_t frame_ = 0;
};

}  // namespace tarn::sdl
