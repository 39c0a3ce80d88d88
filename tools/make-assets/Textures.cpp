// Procedural textures of the hall and the courtyard, the console background
// and the particle.
// All coordinates below are fractions u, v of the picture (0 at the left and
// top edges), so each pattern repeats exactly once across the picture.
#include "tools/make-assets/Textures.h"

#include <algorithm>
#include <cmath>

#include "tools/make-assets/Noise.h"

namespace halvane::assets {
namespace {

constexpr double kTau = 6.283185307179586;

struct TColour {
  double r, g, b;
};

TColour Mix(const TColour& a, const TColour& b, double t) {
  return {assets::Mix(a.r, b.r, t), assets::Mix(a.g, b.g, t), assets::Mix(a.b, b.b, t)};
}

TColour Scale(const TColour& c, double f) {
  return {c.r * f, c.g * f, c.b * f};
}

uint8_t ToByte(double v) {
  return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

TRGBA ToPixel(const TColour& c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), 255};
}

// Fills every pixel from shade(u, v, x, y), u and v at pixel centres.
template <typename Shade>
TImage Paint(int width, int height, Shade shade) {
  TImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.At(x, y) = ToPixel(shade((x + 0.5) / width, (y + 0.5) / height, x, y));
  return image;
}

// Marble as a function of the picture position: a cloudy ground crossed by
// sharp main veins and fainter secondary ones. The vein phases use whole
// multiples of u and v so the pattern tiles.
struct TMarble {
  TColour ground, vein, faint;
  uint32_t seed;

  TColour At(double u, double v) const {
    // Veins run diagonally, bent by smooth warping and roughened a little by
    // turbulence; each has a sharp core and a soft halo.
    const double warp = TileFractal(u * 3, v * 3, 3, 3, 5, seed);
    const double rough = TileTurbulence(u * 8, v * 8, 8, 8, 4, seed + 3);
    const double s = std::fabs(std::sin(kTau * (u + 2 * v + 2.2 * warp + 0.25 * rough)));
    const double main = 0.55 * std::pow(1 - s, 5) + 0.45 * std::pow(1 - s, 40);
    const double warp2 = TileFractal(u * 5, v * 5, 5, 5, 5, seed + 7);
    const double s2 = std::fabs(std::sin(kTau * (3 * u - 2 * v + 3 * warp2 + 0.3 * rough)));
    const double second = std::pow(1 - s2, 24);
    const double cloud = TileFractal(u * 2, v * 2, 2, 2, 6, seed + 13);
    TColour c = Scale(ground, 0.9 + 0.16 * cloud);
    c = Mix(c, faint, 0.5 * SmoothStep(0.55, 0.8, cloud));
    c = Mix(c, faint, 0.6 * second);
    return Mix(c, vein, 0.8 * main);
  }
};

// Distance in pixels from (x, y) to the nearest edge of a cell of cellW x
// cellH pixels, less a joint of joint pixels on each side: negative inside
// the joint. Also gives which edge is nearest vertically, for the fake light.
struct TCellPos {
  double edge;     // distance to the nearest cell edge, joint removed
  double fromTop;  // distance to the top edge, joint removed
  double fromBottom;
};

TCellPos CellPos(double x, double y, double cellW, double cellH, double joint) {
  const double cx = std::fmod(x, cellW), cy = std::fmod(y, cellH);
  const double left = cx - joint, right = cellW - cx - joint;
  const double top = cy - joint, bottom = cellH - cy - joint;
  return {std::min(std::min(left, right), std::min(top, bottom)), top, bottom};
}

// Light from above: a bevel brighter along the top edge of a block and
// darker along its bottom edge, so the flat wall reads as raised stones.
double Bevel(const TCellPos& p, double width) {
  const double top = 1 - SmoothStep(0, width, p.fromTop);
  const double bottom = 1 - SmoothStep(0, width, p.fromBottom);
  const double edge = 1 - SmoothStep(0, width, p.edge);
  return 1 + 0.16 * top - 0.22 * bottom - 0.08 * edge;
}

}  // namespace

TImage MakeMarble(int size) {
  const TMarble marble{{236, 231, 220}, {118, 120, 128}, {190, 184, 176}, 11};
  return Paint(size, size, [&](double u, double v, int, int) { return marble.At(u, v); });
}

TImage MakeGranite(int size) {
  // Crystals of three kinds at two sizes over a slightly clouded ground.
  const int cells = size / 6;
  return Paint(size, size, [&](double u, double v, int x, int y) {
    const double cloud = TileFractal(u * 4, v * 4, 4, 4, 5, 21);
    TColour c = Scale({108, 96, 94}, 0.88 + 0.24 * cloud);
    const double crystals = TileFractal(u * cells, v * cells, cells, cells, 2, 22);
    c = Mix(c, {42, 38, 39}, 0.85 * SmoothStep(0.63, 0.72, crystals));
    c = Mix(c, {150, 132, 126}, 0.6 * SmoothStep(0.36, 0.28, crystals));
    const double quartz = TileNoise(u * cells * 2, v * cells * 2, cells * 2, cells * 2, 24);
    c = Mix(c, {205, 200, 196}, 0.7 * SmoothStep(0.8, 0.88, quartz));
    const double grain = HashUnit(x, y, 0, 23) - 0.5;
    return Scale(c, 1 + 0.08 * grain);
  });
}

TImage MakeStoneWall(int size) {
  const double courseH = size / 4.0, blockW = size / 2.0, joint = size / 128.0 * 2;
  return Paint(size, size, [&](double u, double v, int x, int y) {
    const int course = int(y / courseH);
    const double shifted = x + (course % 2) * blockW / 2 + 0.5;
    const int block = int(shifted / blockW) % 2;
    const TCellPos p = CellPos(shifted, y + 0.5, blockW, courseH, joint);
    const double surface = TileFractal(u * 8, v * 8, 8, 8, 5, 31);
    const double grain = HashUnit(x, y, 0, 32) - 0.5;
    if (p.edge < 0) {
      const TColour mortar = Scale({72, 68, 62}, 0.85 + 0.3 * surface);
      return Scale(mortar, 1 + 0.15 * grain);
    }
    const double tint = HashUnit(block, course, 0, 33);
    TColour stone = Mix({148, 136, 116}, {180, 168, 146}, tint);
    stone = Mix(stone, {132, 126, 120}, HashUnit(block, course, 1, 33) * 0.5);
    stone = Scale(stone, 0.82 + 0.3 * surface);
    const double pits = TileTurbulence(u * 16, v * 16, 16, 16, 3, 34);
    stone = Scale(stone, 1 - 0.18 * SmoothStep(0.55, 0.8, pits));
    return Scale(stone, Bevel(p, size / 32.0) * (1 + 0.08 * grain));
  });
}

TImage MakeFloorTiles(int size) {
  const TMarble cream{{222, 214, 196}, {150, 140, 126}, {200, 190, 172}, 41};
  const TMarble dark{{44, 62, 56}, {140, 164, 150}, {70, 92, 84}, 42};
  const double tile = size / 2.0, joint = size / 128.0 * 1.5;
  return Paint(size, size, [&](double u, double v, int x, int y) {
    const TCellPos p = CellPos(x + 0.5, y + 0.5, tile, tile, joint);
    if (p.edge < 0) return Scale({58, 56, 52}, 0.9 + 0.2 * HashUnit(x, y, 0, 43));
    const bool isCream = (int(x / tile) + int(y / tile)) % 2 == 0;
    const TColour c = (isCream ? cream : dark).At(u, v);
    // A slight roll-off at the tile edges; floors are lit evenly.
    return Scale(c, 1 - 0.12 * (1 - SmoothStep(0, size / 64.0, p.edge)));
  });
}

TImage MakeWood(int size) {
  const int planks = 4;
  const double plankH = double(size) / planks, seam = size / 128.0;
  return Paint(size, size, [&](double u, double v, int x, int y) {
    const int plank = int(y / plankH);
    const double across = (y + 0.5 - plank * plankH) / plankH;  // 0..1 over the plank
    // Growth rings: bands across the plank bent by slow noise along it.
    const double bend = TileFractal(u * 3, v * planks, 3, planks, 4, 51 + uint32_t(plank));
    const double rings = across * 5 + 2.2 * bend + HashUnit(plank, 0, 0, 52) * 3;
    const double band = SmoothStep(0.55, 1.0, rings - std::floor(rings));
    TColour c = Mix({156, 104, 60}, {102, 62, 32}, band * 0.85);
    // Fine streaks along the grain: stretched noise, long in u, thin in v.
    const double streak = TileFractal(u * 2, v * 96, 2, 96, 3, 53);
    c = Scale(c, 0.88 + 0.22 * streak);
    const double tone = HashUnit(plank, 1, 0, 52);
    c = Scale(c, 0.9 + 0.18 * tone);
    // Seams between planks and one butt joint per plank at a staggered place.
    const double fromSeam = std::min(y + 0.5 - plank * plankH, (plank + 1) * plankH - y - 0.5);
    const double joint = HashUnit(plank, 2, 0, 52) * size;
    const double dx = std::fabs(x + 0.5 - joint);
    const double fromJoint = std::min(dx, size - dx);
    const double gap = std::min(fromSeam, fromJoint);
    if (gap < seam) return Scale(c, 0.35);
    return Scale(c, 1 - 0.25 * (1 - SmoothStep(seam, seam * 3, gap)));
  });
}

TImage MakeCobbles(int size) {
  // Cells of a jittered grid, each holding one stone: the nearest and second
  // nearest stone centres (across the picture's wrap) give the joint between
  // them, the distance to the nearest its dome.
  const int cells = 6;
  const double cell = double(size) / cells;
  return Paint(size, size, [&](double u, double v, int x, int y) {
    const double px = u * cells, py = v * cells;
    double nearest = 1e9, second = 1e9;
    int stoneX = 0, stoneY = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int cx = int(std::floor(px)) + dx, cy = int(std::floor(py)) + dy;
        const int wx = (cx + cells) % cells, wy = (cy + cells) % cells;
        const double sx = cx + 0.2 + 0.6 * HashUnit(wx, wy, 0, 81),
                     sy = cy + 0.2 + 0.6 * HashUnit(wx, wy, 1, 81);
        const double d = std::hypot(px - sx, py - sy);
        if (d < nearest) {
          second = nearest;
          nearest = d;
          stoneX = wx;
          stoneY = wy;
        } else if (d < second) {
          second = d;
        }
      }
    }
    const double joint = (second - nearest) * cell;  // pixels to the joint's middle, roughly twice
    const double grain = HashUnit(x, y, 0, 82) - 0.5;
    const double dirt = TileFractal(u * 8, v * 8, 8, 8, 4, 83);
    if (joint < size / 64.0) return Scale({58, 50, 40}, (0.75 + 0.4 * dirt) * (1 + 0.2 * grain));
    const double tint = HashUnit(stoneX, stoneY, 2, 81);
    TColour stone = Mix({128, 126, 122}, {150, 128, 104}, tint);
    stone = Scale(stone, 0.85 + 0.3 * HashUnit(stoneX, stoneY, 3, 81));
    const double dome = 1 - SmoothStep(0, size / 20.0, joint);
    stone = Scale(stone, (1 - 0.35 * dome) * (0.9 + 0.2 * dirt));
    return Scale(stone, 1 + 0.1 * grain);
  });
}

TImage MakeBrick(int size) {
  const double courseH = size / 8.0, brickW = size / 4.0, joint = size / 128.0 * 1.5;
  return Paint(size, size, [&](double u, double v, int x, int y) {
    const int course = int(y / courseH);
    const double shifted = x + (course % 2) * brickW / 2 + 0.5;
    const int brick = int(shifted / brickW) % 4;
    const TCellPos p = CellPos(shifted, y + 0.5, brickW, courseH, joint);
    const double surface = TileFractal(u * 16, v * 16, 16, 16, 4, 91);
    const double grain = HashUnit(x, y, 0, 92) - 0.5;
    if (p.edge < 0) return Scale({196, 188, 170}, (0.8 + 0.25 * surface) * (1 + 0.15 * grain));
    const double tint = HashUnit(brick, course, 0, 93);
    TColour c = Mix({150, 58, 38}, {184, 92, 58}, tint);
    c = Mix(c, {96, 44, 36}, 0.5 * HashUnit(brick, course, 1, 93) * HashUnit(brick, course, 2, 93));
    c = Scale(c, 0.85 + 0.3 * surface);
    return Scale(c, Bevel(p, size / 64.0) * (1 + 0.1 * grain));
  });
}

TImage MakeWater(int size) {
  return Paint(size, size, [&](double u, double v, int, int) {
    const double swell = TileFractal(u * 3, v * 3, 3, 3, 4, 101);
    const double ripple = TileTurbulence(u * 6 + 0.8 * swell, v * 6, 6, 6, 4, 102);
    TColour c = Mix({24, 70, 96}, {52, 124, 140}, SmoothStep(0.2, 0.8, swell));
    c = Scale(c, 0.85 + 0.3 * ripple);
    return Mix(c, {210, 236, 240}, 0.7 * SmoothStep(0.72, 0.9, ripple));
  });
}

TImage MakeConsoleBackground(int width, int height) {
  const double edge = height / 64.0;  // the lit lower edge, 4 pixels at 256 high
  return Paint(width, height, [&](double u, double v, int, int y) {
    const double cloud = TileFractal(u * 4, v * 2, 4, 2, 6, 61);
    TColour c = Mix({6, 10, 26}, {28, 42, 84}, SmoothStep(0.25, 0.85, cloud));
    // Faint scan lines every 4 pixels and a darker upper part.
    if (y % 4 == 0) c = Scale(c, 0.8);
    c = Scale(c, 0.75 + 0.25 * v);
    const double fromBottom = height - (y + 0.5);
    if (fromBottom < edge) return TColour{70, 96, 140};
    return Mix(c, {34, 48, 84}, 1 - SmoothStep(edge, edge * 5, fromBottom));
  });
}

TImage MakeParticle(int size) {
  const double centre = size / 2.0, radius = size * 0.47;
  return Paint(size, size, [&](double u, double v, int x, int y) {
    const double dx = (x + 0.5 - centre) / radius, dy = (y + 0.5 - centre) / radius;
    const double d2 = dx * dx + dy * dy;
    if (d2 >= 1) return TColour{0, 0, 0};
    const double flicker = 0.88 + 0.12 * TileFractal(u * 4, v * 4, 4, 4, 3, 71);
    // Thirty of these are added onto each other: a tight core, a fast falloff
    // and little blue keep the sum orange and yellow instead of white.
    const double glow = std::pow(1 - d2, 4) * flicker;
    return TColour{235 * std::pow(glow, 0.8), 150 * std::pow(glow, 1.4), 40 * std::pow(glow, 3.0)};
  });
}

}  // namespace halvane::assets
