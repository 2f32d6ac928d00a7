#include "runtime/sdl/window_renderer.h"

#include <array>
#include <cstring>

namespace tarn::sdl {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

int DriverIndex(const char* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

WindowRenderer Described(SDL_Renderer* renderer) {
  WindowRenderer made{renderer};
  SDL_RendererInfo info;
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
    // SDL's own renderer says it waits for the display, yet its presents return at once.
    made.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
  }
  return made;
}

WindowRenderer Accelerated(SDL_Window* window) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  return Described(renderer);
}

// The name of the OpenGL implementation behind a renderer that has just been made, whose context
// is therefore current; empty when the renderer is not an OpenGL one.
std::string GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// SDL's software renderer on the window's own surface. By default SDL would show that surface
// through an OpenGL texture, which brings the CPU rasteriser back; straight to the window
// system it is a plain copy of the changed pixels.
SDL_Renderer* Software(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const int index = DriverIndex("software");
  return index < 0 ? nullptr : SDL_CreateRenderer(window, index, SDL_RENDERER_SOFTWARE);
}

}  // namespace

bool RasterisesOnTheCpu(std::string_view glRenderer) {
  static constexpr std::array<std::string_view, 6> kNames{
      "llvmpipe", "softpipe",    "Software Rasterizer",
      "SWR",      "GDI Generic", "Apple Software Renderer"};
  for (std::string_view name : kNames)
    if (glRenderer.find(name) != std::string_view::npos) return true;
  return false;
}

WindowRenderer CreateWindowRenderer(SDL_Window* window, std::string& why) {
  WindowRenderer made = Accelerated(window);
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (made.renderer && !(chosen && *chosen) && RasterisesOnTheCpu(GlRendererName(made.renderer))) {
    SDL_DestroyRenderer(made.renderer);
    made = {Software(window), false};
    if (!made.renderer) made = Accelerated(window);
  }
  if (!made.renderer) why = std::string("cannot draw in the window: ") + SDL_GetError();
  return made;
}

}  // namespace tarn::sdl
