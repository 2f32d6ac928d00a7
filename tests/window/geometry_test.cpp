// The triangles behind strokes, rounded rectangles and filled sprites.
#include "runtime/sdl/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarn::sdl {
namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};

// The area covered by the mesh's triangles.
float Area(const Mesh& mesh) {
  float area = 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const SDL_FPoint a = mesh.vertices[mesh.indices[i]].position;
    const SDL_FPoint b = mesh.vertices[mesh.indices[i + 1]].position;
    const SDL_FPoint c = mesh.vertices[mesh.indices[i + 2]].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return area;
}

TEST(Geometry, AStrokeHasASolidCoreAndAOnePixelFeatheredRim) {
  Mesh mesh;
  AddLine(mesh, {10, 20}, {110, 20}, 6, kWhite);
  float coreHalf = 0, rimHalf = 0;
  for (const SDL_Vertex& v : mesh.vertices) {
    const float across = std::fabs(v.position.y - 20);
    if (v.color.a == 255) coreHalf = std::max(coreHalf, across);
    if (v.color.a == 0) rimHalf = std::max(rimHalf, across);
    EXPECT_TRUE(v.color.a == 0 || v.color.a == 255);
  }
  EXPECT_FLOAT_EQ(coreHalf, 2.5f);
  EXPECT_FLOAT_EQ(rimHalf, 3.5f);
  // The rim fades from half a pixel inside the stroke's edge to half a pixel outside it.
  EXPECT_NEAR(Area(mesh), 101 * 7, 1);
}

TEST(Geometry, StrokesAnyWayRoundAndThinOnesFade) {
  Mesh diagonal;
  AddLine(diagonal, {0, 0}, {30, 40}, 4, kWhite);  // 50 long
  EXPECT_NEAR(Area(diagonal), 51 * 5, 0.5);
  Mesh thin;
  AddLine(thin, {0, 0}, {10, 0}, 0.5f, {255, 255, 255, 200});
  for (const SDL_Vertex& v : thin.vertices) EXPECT_TRUE(v.color.a == 100 || v.color.a == 0);
  Mesh none;
  AddLine(none, {5, 5}, {5, 5}, 4, kWhite);
  AddLine(none, {0, 0}, {9, 0}, 0, kWhite);
  EXPECT_TRUE(none.Empty());
}

// A rounded rectangle's area, for the outline half a pixel outside it that the rim fades to.
float RimArea(float w, float h, float radius) {
  return (w + 1) * (h + 1) - (4 - 3.14159265f) * (radius + 0.5f) * (radius + 0.5f);
}

TEST(Geometry, RoundedRectanglesKeepTheirCornersInside) {
  Mesh mesh;
  const SDL_FRect r{100, 50, 200, 80};
  AddRoundedRect(mesh, r, 30, kWhite);
  for (const SDL_Vertex& v : mesh.vertices) {
    const float grow = v.color.a == 0 ? 0.5f : -0.5f;
    EXPECT_GE(v.position.x, r.x - grow - 1e-3);
    EXPECT_LE(v.position.x, r.x + r.w + grow + 1e-3);
    // No point lies beyond the corner arcs.
    const float cx = std::clamp(v.position.x, r.x + 30, r.x + r.w - 30);
    const float cy = std::clamp(v.position.y, r.y + 30, r.y + r.h - 30);
    EXPECT_LE(std::hypot(v.position.x - cx, v.position.y - cy), 30 + grow + 1e-3);
  }
  EXPECT_NEAR(Area(mesh), RimArea(200, 80, 30), RimArea(200, 80, 30) * 0.002);
  // A radius larger than the shape makes a pill; radius 0 a plain rectangle of two triangles.
  Mesh pill, plain;
  AddRoundedRect(pill, {0, 0, 100, 40}, 90, kWhite);
  EXPECT_NEAR(Area(pill), RimArea(100, 40, 20), RimArea(100, 40, 20) * 0.005);
  AddRoundedRect(plain, {0, 0, 100, 40}, 0, kWhite);
  EXPECT_EQ(plain.indices.size(), 6u);
  EXPECT_FLOAT_EQ(Area(plain), 4000);
}

TEST(Geometry, RadialFillsSweepClockwiseFromTwelve) {
  const SDL_FRect square{0, 0, 100, 100};
  struct Case {
    float amount, area;
  };
  // On a square the swept area follows the angle exactly at every eighth.
  for (const Case c :
       {Case{0.125f, 1250}, {0.25f, 2500}, {0.5f, 5000}, {0.75f, 7500}, {1, 10000}}) {
    Mesh mesh;
    AddSprite(mesh, {square, false, false, FillShape::Radial360, c.amount}, kWhite);
    EXPECT_NEAR(Area(mesh), c.area, 0.5) << c.amount;
  }
  Mesh quarter;
  AddSprite(quarter, {square, false, false, FillShape::Radial360, 0.25f}, kWhite);
  for (const SDL_Vertex& v : quarter.vertices) {
    EXPECT_GE(v.position.x, 50 - 1e-3) << "a quarter lies right of the centre";
    EXPECT_LE(v.position.y, 50 + 1e-3) << "and above it";
    EXPECT_NEAR(v.tex_coord.x, v.position.x / 100, 1e-4);
    EXPECT_NEAR(v.tex_coord.y, v.position.y / 100, 1e-4);
  }
  // A tenth ends on the top edge, 36 degrees right of 12 o'clock.
  Mesh tenth;
  AddSprite(tenth, {square, false, false, FillShape::Radial360, 0.1f}, kWhite);
  const SDL_Vertex& end = tenth.vertices.back();
  EXPECT_NEAR(end.position.x, 50 + 50 * std::tan(0.2f * 3.14159265f), 1e-3);
  EXPECT_NEAR(end.position.y, 0, 1e-3);
  // Mirrored, the sweep runs the other way: the quarter is on the left.
  Mesh mirrored;
  AddSprite(mirrored, {square, true, false, FillShape::Radial360, 0.25f}, kWhite);
  for (const SDL_Vertex& v : mirrored.vertices) EXPECT_LE(v.position.x, 50 + 1e-3);
  Mesh empty;
  AddSprite(empty, {square, false, false, FillShape::Radial360, 0}, kWhite);
  EXPECT_TRUE(empty.Empty());
}

TEST(Geometry, BarFillsShowTheLeftOrTheBottomPart) {
  const SDL_FRect r{10, 20, 200, 100};
  Mesh horizontal, vertical, whole;
  AddSprite(horizontal, {r, false, false, FillShape::Horizontal, 0.25f}, kWhite);
  AddSprite(vertical, {r, false, false, FillShape::Vertical, 0.3f}, kWhite);
  AddSprite(whole, {r, false, false, FillShape::Whole, 0.3f}, kWhite);
  float right = 0, top = 1e9;
  for (const SDL_Vertex& v : horizontal.vertices) right = std::max(right, v.position.x);
  for (const SDL_Vertex& v : vertical.vertices) top = std::min(top, v.position.y);
  EXPECT_FLOAT_EQ(right, 60);
  EXPECT_FLOAT_EQ(top, 90);
  EXPECT_FLOAT_EQ(Area(whole), 20000) << "a simple sprite ignores the fill amount";
  // The texture is cut, not squeezed.
  for (const SDL_Vertex& v : horizontal.vertices)
    EXPECT_FLOAT_EQ(v.tex_coord.x, (v.position.x - 10) / 200);
}

TEST(Geometry, ColoursConvertWithTheirAlphaScaled) {
  const SDL_Color c = ToSdlColor({1, 0.5f, 0, 0.8f}, 0.5f);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 128);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(c.a, 102);
  const SDL_Color clamped = ToSdlColor({2, -1, 0.5f, 1});
  EXPECT_EQ(clamped.r, 255);
  EXPECT_EQ(clamped.g, 0);
}

}  // namespace
}  // namespace tarn::sdl
