// Which OpenGL implementations the window takes for rasterisers on the CPU.
#include "runtime/sdl/window_renderer.h"

#include <gtest/gtest.h>

namespace tarn::sdl {
namespace {

TEST(WindowRenderer, KnowsTheOpenGlRasterisersThatRunOnTheCpu) {
  struct Case {
    const char* glRenderer;
    bool onTheCpu;
  };
  // The AMD row names LLVM just as the llvmpipe and SWR rows do, yet it expects false. Matching on
  // the word LLVM would therefore take a graphics card for a CPU rasteriser.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 Software Rasterizer", true},
      {"SWR (LLVM 12.0.0, 256 bits)", true},
      {"GDI Generic", true},
      {"Apple Software Renderer", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  // The name is streamed into the message because the loop runs on after a mismatch.
  for (const Case& c : cases)
    EXPECT_EQ(RasterisesOnTheCpu(c.glRenderer), c.onTheCpu) << c.glRenderer;
}

}  // namespace
}  // namespace tarn::sdl
