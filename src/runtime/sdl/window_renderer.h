// The renderer of the game's window. Where OpenGL would only rasterise on the CPU (Mesa's
// llvmpipe and its kin, common on machines without a GPU driver and in virtual machines), SDL's
// own software renderer writing straight to the window system does the same work without a
// shader compiler: about half the CPU a frame, and a fifth less memory.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

namespace tarn::sdl {

struct WindowRenderer {
  SDL_Renderer* renderer = nullptr;
  bool vsync = false;  // presents wait for the display
};

// The accelerated renderer, unless it rasterises on the CPU; the choice of SDL_RENDER_DRIVER
// when that is set. A null renderer, with the reason, when none can be made.
WindowRenderer CreateWindowRenderer(SDL_Window* window, std::string& why);

// Whether an OpenGL renderer's name is that of a rasteriser running on the CPU.
bool RasterisesOnTheCpu(std::string_view glRenderer);

}  // namespace tarn::sdl
