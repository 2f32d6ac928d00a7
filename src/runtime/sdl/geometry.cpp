/*
 * Appends the triangles of strokes, rounded rectangles and sprites to a caller's Mesh, so that
 * many shapes can gather in one. Each shape notes the vertex count before it adds its own and
 * offsets its indices by it. Strokes and rounded rectangles build a solid inner and a transparent
 * outer outline, which AddFeathered pairs point by point. Sprites are laid out in texture
 * coordinates first, then mapped onto the screen rectangle.
 */
#include "runtime/sdl/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarn::sdl {
namespace {

constexpr float kRim = 0.5f;  // half the feathered rim: it runs from 0.5 px inside to 0.5 outside

SDL_Vertex Vertex(SDL_FPoint p, SDL_Color c, SDL_FPoint uv = {0, 0}) {
  return {p, c, uv};
}

// Fills a convex outline (points in order) and fades from it to a same-sized outline around it.
void AddFeathered(Mesh& mesh, const std::vector<SDL_FPoint>& inner,
                  const std::vector<SDL_FPoint>& outer, SDL_Color color) {
  const int base = static_cast<int>(mesh.vertices.size());
  const int n = static_cast<int>(inner.size());
  SDL_Color clear = color;
  clear.a = 0;
  for (const SDL_FPoint& p : inner) mesh.vertices.push_back(Vertex(p, color));
  for (const SDL_FPoint& p : outer) mesh.vertices.push_back(Vertex(p, clear));
  // A fan from the first inner point, n - 2 triangles; it fills the outline only because that is
  // convex.
  for (int i = 1; i + 1 < n; ++i)
    mesh.indices.insert(mesh.indices.end(), {base, base + i, base + i + 1});
  for (int i = 0; i < n; ++i) {
    // The last point wraps to the first to close the rim: with n = 4, base 0 and i = 3, j is 0 and
    // the triangles are 3 7 4 and 3 4 0.
    const int j = (i + 1) % n;
    mesh.indices.insert(mesh.indices.end(),
                        {base + i, base + n + i, base + n + j, base + i, base + n + j, base + j});
  }
}

// The corners of a rectangle of half-length `along` and half-width `across` around its centre.
std::vector<SDL_FPoint> OrientedBox(SDL_FPoint centre, SDL_FPoint direction, float along,
                                    float across) {
  // `direction` must have length 1, or it would scale both half extents.
  const SDL_FPoint d{direction.x * along, direction.y * along};
  const SDL_FPoint n{-direction.y * across, direction.x * across};
  return {{centre.x - d.x + n.x, centre.y - d.y + n.y},
          {centre.x + d.x + n.x, centre.y + d.y + n.y},
          {centre.x + d.x - n.x, centre.y + d.y - n.y},
          {centre.x - d.x - n.x, centre.y - d.y - n.y}};
}

// The outline of a rounded rectangle grown by `grow` on every side (corner arcs keep their
// centres, so an outline grown by 1 is exactly one pixel further out everywhere).
std::vector<SDL_FPoint> RoundedOutline(SDL_FRect r, float radius, float grow, int steps) {
  const SDL_FPoint centres[4] = {{r.x + r.w - radius, r.y + radius},
                                 {r.x + r.w - radius, r.y + r.h - radius},
                                 {r.x + radius, r.y + r.h - radius},
                                 {r.x + radius, r.y + radius}};
  // Radius 0.3 shrunk by 0.5 would go negative and turn the arc inside out; at 0 the corner's
  // points meet at its centre and their count stays the same.
  const float arc = std::max(radius + grow, 0.0f);
  std::vector<SDL_FPoint> points;
  points.reserve(4 * (steps + 1));
  for (int corner = 0; corner < 4; ++corner) {
    // Screen angles, clockwise from the top right corner's upward side.
    const float start = -std::numbers::pi_v<float> / 2 + corner * std::numbers::pi_v<float> / 2;
    // Both ends of the arc are included, steps + 1 points a corner; the straight sides come from
    // joining one corner's last point to the next one's first.
    for (int s = 0; s <= steps; ++s) {
      const float a = start + (std::numbers::pi_v<float> / 2) * s / steps;
      points.push_back(
          {centres[corner].x + std::cos(a) * arc, centres[corner].y + std::sin(a) * arc});
    }
  }
  return points;
}

}  // namespace

SDL_Color ToSdlColor(Color c, float alpha) {
  auto byte = [](float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

void AddLine(Mesh& mesh, SDL_FPoint a, SDL_FPoint b, float width, SDL_Color color) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::hypot(dx, dy);
  if (length <= 0 || width <= 0 || color.a == 0) return;
  const SDL_FPoint direction{dx / length, dy / length};
  const SDL_FPoint centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const float half = width / 2;
  // Below one pixel the outlines stop narrowing, so the alpha carries the width: 0.4 of alpha 255
  // is 102.
  if (width < 1) color.a = static_cast<Uint8>(std::lround(color.a * width));
  const float core = std::max(half - kRim, 0.0f);
  // For width 3 and length 10 the core reaches 1 across and 4.5 along from the centre, the rim 2
  // and 5.5. At width 1 or less the core is a mere line with the rim one pixel either side.
  AddFeathered(mesh, OrientedBox(centre, direction, std::max(length / 2 - kRim, 0.0f), core),
               OrientedBox(centre, direction, length / 2 + kRim, std::max(half, kRim) + kRim),
               color);
}

void AddRoundedRect(Mesh& mesh, SDL_FRect rect, float radius, SDL_Color color) {
  if (rect.w <= 0 || rect.h <= 0 || color.a == 0) return;
  radius = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) / 2);
  if (radius <= 0) {
    const int base = static_cast<int>(mesh.vertices.size());
    for (SDL_FPoint p :
         {SDL_FPoint{rect.x, rect.y}, SDL_FPoint{rect.x + rect.w, rect.y},
          SDL_FPoint{rect.x + rect.w, rect.y + rect.h}, SDL_FPoint{rect.x, rect.y + rect.h}})
      mesh.vertices.push_back(Vertex(p, color));
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return;
  }
  // Keeps each piece of the arc under about 4 pixels until the cap of 16: radius 10 takes 4 steps,
  // radius 1 the least, 2.
  const int steps = std::clamp(static_cast<int>(std::ceil(radius / 2.5f)), 2, 16);
  AddFeathered(mesh, RoundedOutline(rect, radius, -kRim, steps),
               RoundedOutline(rect, radius, kRim, steps), color);
}

void AddSprite(Mesh& mesh, const SpriteQuad& quad, SDL_Color color) {
  const SDL_FRect& r = quad.rect;
  const float amount = std::clamp(quad.amount, 0.0f, 1.0f);
  if (r.w <= 0 || r.h <= 0 || amount <= 0 || color.a == 0) return;
  // Points of the unmirrored picture, each with its texture coordinate.
  std::vector<SDL_FPoint> points;
  auto at = [&](float u, float v) { points.push_back({u, v}); };
  bool fan = false;
  switch (quad.shape) {
    case FillShape::Whole:
      at(0, 0), at(1, 0), at(1, 1), at(0, 1);
      break;
    case FillShape::Horizontal:
      at(0, 0), at(amount, 0), at(amount, 1), at(0, 1);
      break;
    case FillShape::Vertical:
      at(0, 1 - amount), at(1, 1 - amount), at(1, 1), at(0, 1);
      break;
    case FillShape::Radial360: {
      // A fan around the centre whose rim follows the rectangle's edges: the sweep's end and
      // every corner it passes are the only bends.
      fan = true;
      at(0.5f, 0.5f);
      const float end = amount * 2 * std::numbers::pi_v<float>;
      const float corner = std::atan2(r.w, r.h);  // clockwise from up to the top right corner
      const float bends[] = {0, corner, std::numbers::pi_v<float> - corner,
                             std::numbers::pi_v<float> + corner,
                             2 * std::numbers::pi_v<float> - corner};
      auto rim = [&](float angle) {
        const float sx = std::sin(angle), sy = -std::cos(angle);
        // The ray ends at whichever side it meets first. A component near zero gets a huge
        // distance instead of a division by it, so the other side decides.
        const float reach = std::min(std::fabs(sx) > 1e-6f ? r.w / 2 / std::fabs(sx) : 1e30f,
                                     std::fabs(sy) > 1e-6f ? r.h / 2 / std::fabs(sy) : 1e30f);
        at(0.5f + sx * reach / r.w, 0.5f + sy * reach / r.h);
      };
      // The bends are in ascending order and the sweep's end is left out of them, so no rim point
      // comes twice in a row. Half of a square passes 0, 45 and 135 degrees and ends at 180: four
      // rim points, three triangles.
      for (float bend : bends)
        if (bend < end) rim(bend);
      rim(end);
      break;
    }
  }
  const int base = static_cast<int>(mesh.vertices.size());
  for (const SDL_FPoint& uv : points) {
    // Only the position is mirrored; the vertex keeps its texture coordinate. A Horizontal fill of
    // 0.25 with mirrorX thus covers the right quarter of the rectangle with the picture's left
    // quarter, flipped.
    const float x = quad.mirrorX ? 1 - uv.x : uv.x;
    const float y = quad.mirrorY ? 1 - uv.y : uv.y;
    mesh.vertices.push_back(Vertex({r.x + x * r.w, r.y + y * r.h}, color, uv));
  }
  const int n = static_cast<int>(points.size());
  if (fan) {
    for (int i = 1; i + 1 < n; ++i)
      mesh.indices.insert(mesh.indices.end(), {base, base + i, base + i + 1});
  } else {
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

}  // namespace tarn::sdl
