// Builds the courtyard: cobbled ground, brick walls on three sides with stone
// coping, a round arch of stone voussoirs in the back wall with a wooden door
// behind it, stone benches along the side walls, and in the middle an
// octagonal fountain basin with a pedestal, an upper bowl and two pools of
// water. Every solid is closed and convex, wound counter-clockwise from
// outside; solids that share corners (the rim's and the arch's pieces) are
// objects of their own, so that each object stays a set of separate solids.
#include "tools/make-assets/CourtyardModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/make-assets/Solids.h"

namespace halvane::assets {
namespace {

constexpr double kPi = 3.14159265358979323846;

enum TMaterial { kCobbles, kBrick, kStone, kWater, kDoor };

// Centimetres of surface that one copy of each texture covers.
constexpr double kTextureScale[] = {120, 150, 80, 160, 110};

// Layout, in centimetres.
constexpr double kHalfWidth = 600;  // inner faces of the side walls
constexpr double kFront = -500;     // the open side
constexpr double kBack = 500;       // inner face of the back wall
constexpr double kWallThickness = 60;
constexpr double kWallHeight = 420;
constexpr double kArchInner = 110, kArchOuter = 160;  // radii of the arch's intrados and extrados
constexpr double kArchSpring = 250;                   // height of the arch's centre
constexpr int kVoussoirs = 9;
constexpr double kBasinApothem = 200, kRimThickness = 30, kRimHeight = 60;

const TVec3 kAlongX{1, 0, 0}, kAlongY{0, 1, 0};

std::string Numbered(const char* prefix, int number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, number);
  return buffer;
}

TGeomObjectDef Box(const std::string& name, int material, const TVec3& min, const TVec3& max) {
  TMeshDef mesh;
  AddBox(mesh, min, max, kTextureScale[material]);
  return MakeObject(name, material, std::move(mesh));
}

// An outline in the plane of the back wall (x across, z up) at depth y.
std::vector<TVec3> InWall(const std::vector<std::pair<double, double>>& xz, double y) {
  std::vector<TVec3> outline;
  for (const auto& [x, z] : xz) outline.push_back({x, y, z});
  return outline;
}

// A prism through the back wall from an outline in its plane.
TGeomObjectDef ThroughWall(const std::string& name, int material,
                           const std::vector<std::pair<double, double>>& xz) {
  TMeshDef mesh;
  AddLoft(mesh, InWall(xz, kBack), InWall(xz, kBack + kWallThickness), kTextureScale[material], kAlongX);
  return MakeObject(name, material, std::move(mesh));
}

// A regular octagon about the z axis with flat sides facing x and y.
std::vector<TVec3> Octagon(double apothem, double z, const TVec3& centre = {}) {
  std::vector<TVec3> outline;
  const double radius = apothem / std::cos(kPi / 8);
  for (int i = 0; i < 8; ++i) {
    const double angle = kPi / 8 + i * kPi / 4;
    outline.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), z});
  }
  return outline;
}

TGeomObjectDef OctagonalSlab(const std::string& name, int material, double apothem, double bottom,
                             double top) {
  TMeshDef mesh;
  AddLoft(mesh, Octagon(apothem, bottom), Octagon(apothem, top), kTextureScale[material], kAlongX);
  return MakeObject(name, material, std::move(mesh));
}

void AddGroundAndWalls(TSceneDef& scene) {
  const double w = kHalfWidth, t = kWallThickness, h = kWallHeight;
  // The paving runs on in front of the open side, where the visitor stands.
  scene.objects.push_back(
      Box("Ground", kCobbles, {-w - t - 20, kFront - 450, -20}, {w + t + 20, kBack + t + 20, 0}));
  scene.objects.push_back(Box("WallLeft", kBrick, {-w - t, kFront, 0}, {-w, kBack, h}));
  scene.objects.push_back(Box("WallRight", kBrick, {w, kFront, 0}, {w + t, kBack, h}));
  scene.objects.push_back(Box("WallBackLeft", kBrick, {-w - t, kBack, 0}, {-kArchOuter, kBack + t, h}));
  scene.objects.push_back(Box("WallBackRight", kBrick, {kArchOuter, kBack, 0}, {w + t, kBack + t, h}));
  scene.objects.push_back(
      Box("CopingLeft", kStone, {-w - t - 8, kFront - 8, h}, {-w + 8, kBack - 8, h + 18}));
  scene.objects.push_back(Box("CopingRight", kStone, {w - 8, kFront - 8, h}, {w + t + 8, kBack - 8, h + 18}));
  scene.objects.push_back(
      Box("CopingBack", kStone, {-w - t - 8, kBack - 8, h}, {w + t + 8, kBack + t + 8, h + 18}));
  for (const int side : {-1, 1}) {
    TMeshDef bench;
    const double inner = side * (w - 70), outer = side * (w - 10);
    const TVec3 slabMin{std::min(inner, outer), -200, 40}, slabMax{std::max(inner, outer), 200, 52};
    AddBox(bench, slabMin, slabMax, kTextureScale[kStone]);
    for (const double y : {-150.0, 150.0})
      AddBox(bench, {slabMin.x + 10, y - 20, 0}, {slabMax.x - 10, y + 20, 40}, kTextureScale[kStone]);
    scene.objects.push_back(MakeObject(side < 0 ? "BenchLeft" : "BenchRight", kStone, std::move(bench)));
  }
}

// The point at angle a (0 to the right, pi/2 up) on a circle about the arch's centre.
std::pair<double, double> OnArch(double radius, double a) {
  return {radius * std::cos(a), kArchSpring + radius * std::sin(a)};
}

// Where the ray from the arch's centre at angle a leaves the wall above the
// arch (x within the extrados, z up to the wall's top).
std::pair<double, double> OnWallEdge(double a) {
  const double c = std::cos(a), s = std::sin(a);
  const double toSide = std::fabs(c) > 1e-9 ? kArchOuter / std::fabs(c) : 1e9;
  const double toTop = s > 1e-9 ? (kWallHeight - kArchSpring) / s : 1e9;
  const double r = std::min(toSide, toTop);
  return {r * c, kArchSpring + r * s};
}

void AddArch(TSceneDef& scene) {
  for (const int side : {-1, 1}) {
    const double inner = side * kArchInner, outer = side * kArchOuter;
    scene.objects.push_back(Box(side < 0 ? "JambLeft" : "JambRight", kStone,
                                {std::min(inner, outer), kBack, 0},
                                {std::max(inner, outer), kBack + kWallThickness, kArchSpring}));
  }
  const double step = kPi / kVoussoirs;
  for (int i = 0; i < kVoussoirs; ++i) {
    const double a0 = i * step, a1 = a0 + step;
    scene.objects.push_back(ThroughWall(
        Numbered("Voussoir", i + 1), kStone,
        {OnArch(kArchInner, a0), OnArch(kArchInner, a1), OnArch(kArchOuter, a1), OnArch(kArchOuter, a0)}));
  }
  // The brick over the arch, one piece per voussoir between the extrados and
  // the wall's edge; a piece whose rays leave by different edges takes in the
  // corner between them.
  const std::pair<double, double> corners[] = {{kArchOuter, kWallHeight}, {-kArchOuter, kWallHeight}};
  for (int i = 0; i < kVoussoirs; ++i) {
    const double a0 = i * step, a1 = a0 + step;
    std::vector<std::pair<double, double>> piece = {OnArch(kArchOuter, a0), OnArch(kArchOuter, a1),
                                                    OnWallEdge(a1)};
    for (const auto& corner : corners) {
      const double a = std::atan2(corner.second - kArchSpring, corner.first);
      if (a > a0 && a < a1) piece.push_back(corner);
    }
    piece.push_back(OnWallEdge(a0));
    // At the springing the extrados meets the wall's side: no corner twice.
    const auto same = [](const std::pair<double, double>& p, const std::pair<double, double>& q) {
      return std::hypot(p.first - q.first, p.second - q.second) < 1e-6;
    };
    piece.erase(std::unique(piece.begin(), piece.end(), same), piece.end());
    if (same(piece.front(), piece.back())) piece.pop_back();
    scene.objects.push_back(ThroughWall(Numbered("WallOverArch", i + 1), kBrick, piece));
  }
  scene.objects.push_back(
      Box("Door", kDoor, {-kArchInner, kBack + 25, 0}, {kArchInner, kBack + 35, kArchSpring + kArchInner}));
}

void AddFountain(TSceneDef& scene) {
  const std::vector<TVec3> outerLow = Octagon(kBasinApothem, 0),
                           outerHigh = Octagon(kBasinApothem, kRimHeight);
  const double innerApothem = kBasinApothem - kRimThickness;
  const std::vector<TVec3> innerLow = Octagon(innerApothem, 0), innerHigh = Octagon(innerApothem, kRimHeight);
  for (int i = 0; i < 8; ++i) {
    const int next = (i + 1) % 8;
    TMeshDef rim;
    AddLoft(rim, {outerLow[i], outerLow[next], innerLow[next], innerLow[i]},
            {outerHigh[i], outerHigh[next], innerHigh[next], innerHigh[i]}, kTextureScale[kStone], kAlongY);
    scene.objects.push_back(MakeObject(Numbered("BasinRim", i + 1), kStone, std::move(rim)));
  }
  scene.objects.push_back(OctagonalSlab("BasinFloor", kStone, innerApothem, 0, 8));
  scene.objects.push_back(OctagonalSlab("Pool", kWater, innerApothem, 40, 42));

  TMeshDef pedestal;
  AddCylinder(pedestal, {0, 0, 8}, 26, 130, 24, kTextureScale[kStone]);
  scene.objects.push_back(MakeObject("Pedestal", kStone, std::move(pedestal)));
  TMeshDef bowl;
  AddLoft(bowl, Octagon(34, 130), Octagon(74, 162), kTextureScale[kStone], kAlongX);
  scene.objects.push_back(MakeObject("UpperBowl", kStone, std::move(bowl)));
  scene.objects.push_back(OctagonalSlab("UpperPool", kWater, 66, 162, 164));
  TMeshDef finial;
  AddCylinder(finial, {0, 0, 164}, 9, 214, 16, kTextureScale[kStone]);
  AddBlock(finial, {0, 0, 214}, 12, 12, 232, 4, 4, kTextureScale[kStone]);
  scene.objects.push_back(MakeObject("Spout", kStone, std::move(finial)));
}

}  // namespace

TSceneDef MakeCourtyard() {
  TSceneDef scene;
  scene.fileName = "courtyard.max";
  scene.exportDate = "Tue Jun 08 10:15:32 2010";
  // Paths as the artist's exports had them: relative with forward slashes,
  // absolute Unix and Windows ones, and one in another letter case.
  scene.materials = {
      MakeMaterial("Cobbles", {0.55, 0.5, 0.45}, 0.1, std::string("maps/textures/") + kCobblesTexture),
      MakeMaterial("Brick", {0.62, 0.3, 0.2}, 0.05, "D:\\Projects\\Courtyard\\maps\\Brick.TGA"),
      MakeMaterial("FountainStone", {0.86, 0.83, 0.76}, 0.3,
                   std::string("C:/Users/artist/Documents/maps/") + kFountainStoneTexture),
      MakeMaterial("Water", {0.2, 0.45, 0.55}, 0.8,
                   std::string("/home/artist/courtyard/maps/") + kWaterTexture),
      MakeMaterial("Door", {0.5, 0.32, 0.18}, 0.1, std::string("textures\\") + kDoorTexture),
  };
  AddGroundAndWalls(scene);
  AddArch(scene);
  AddFountain(scene);
  // Grouped by material, as in the hall: each change of texture costs a
  // software renderer a copy of its sampler state.
  std::stable_sort(scene.objects.begin(), scene.objects.end(),
                   [](const TGeomObjectDef& a, const TGeomObjectDef& b) { return a.material < b.material; });
  scene.light = {"Omni01", {0, 0, 600}, {1.0, 0.96, 0.88}, 1.0};
  // A visitor at the open side, eyes 170 cm up, looking at the fountain.
  scene.camera = {"Camera01", {0, -900, 170}, {0, 0, 120}, 0.7854};
  return scene;
}

}  // namespace halvane::assets
