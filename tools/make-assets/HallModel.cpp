// Builds the colonnade hall: floor, ceiling and four walls; two rows of eight
// pillars, each a plinth, a marble shaft and a capital; a beam along each row
// and a cross beam over each pair; and the portal in the far wall as a group.
// Every solid is closed and wound counter-clockwise seen from outside, with
// its own vertices per flat side so vertex normals stay flat there.
#include "tools/make-assets/HallModel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/make-assets/Solids.h"

namespace halvane::assets {
namespace {

enum TMaterial { kMarble, kGranite, kStoneWall, kFloor, kOak };

// Metres of surface that one copy of each texture covers.
constexpr double kTextureScale[] = {1.2, 1.0, 2.0, 2.0, 2.0};

// Hall layout, in metres.
constexpr double kHallHalfWidth = 8;  // inner faces of the side walls
constexpr double kHallNear = -5;      // inner face of the wall behind the viewer
constexpr double kHallFar = 40;       // inner face of the far wall
constexpr double kWallThickness = 0.5;
constexpr double kHallHeight = 7;
constexpr double kRowX = 4;  // the pillar rows
constexpr int kPillarsPerRow = 8;
constexpr double kPillarSpacing = 5;  // first pillar at y = 0
constexpr double kShaftRadius = 0.38;
constexpr int kShaftSides = 16;
constexpr double kPlinthTop = 0.3, kShaftTop = 4.5, kCapitalTop = 5.0;
constexpr double kBeamTop = 5.6, kCrossBeamTop = 6.1;

TGeomObjectDef Box(const std::string& name, int material, const TVec3& min, const TVec3& max) {
  TMeshDef mesh;
  AddBox(mesh, min, max, kTextureScale[material]);
  return MakeObject(name, material, std::move(mesh));
}

// Two-digit numbering as 3ds Max names copies: PillarL01, PillarL02, ...
std::string Numbered(const char* prefix, int number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, number);
  return buffer;
}

void AddShell(TSceneDef& scene) {
  const double w = kHallHalfWidth, t = kWallThickness;
  scene.objects.push_back(Box("Floor", kFloor, {-w - t, kHallNear - t, -0.3}, {w + t, kHallFar + t, 0}));
  scene.objects.push_back(
      Box("Ceiling", kOak, {-w - t, kHallNear - t, kHallHeight}, {w + t, kHallFar + t, kHallHeight + 0.3}));
  scene.objects.push_back(Box("WallLeft", kStoneWall, {-w - t, kHallNear, 0}, {-w, kHallFar, kHallHeight}));
  scene.objects.push_back(Box("WallRight", kStoneWall, {w, kHallNear, 0}, {w + t, kHallFar, kHallHeight}));
  scene.objects.push_back(
      Box("WallFar", kStoneWall, {-w - t, kHallFar, 0}, {w + t, kHallFar + t, kHallHeight}));
  scene.objects.push_back(
      Box("WallNear", kStoneWall, {-w - t, kHallNear - t, 0}, {w + t, kHallNear, kHallHeight}));
}

void AddPillar(TSceneDef& scene, const std::string& name, double x, double y) {
  TMeshDef plinth;
  AddBox(plinth, {x - 0.62, y - 0.62, 0}, {x + 0.62, y + 0.62, 0.2}, kTextureScale[kGranite]);
  AddBox(plinth, {x - 0.5, y - 0.5, 0.2}, {x + 0.5, y + 0.5, kPlinthTop}, kTextureScale[kGranite]);
  scene.objects.push_back(MakeObject(name + "Base", kGranite, std::move(plinth)));

  TMeshDef shaft;
  AddCylinder(shaft, {x, y, kPlinthTop}, kShaftRadius, kShaftTop, kShaftSides, kTextureScale[kMarble]);
  scene.objects.push_back(MakeObject(name + "Shaft", kMarble, std::move(shaft)));

  TMeshDef capital;
  AddBlock(capital, {x, y, kShaftTop}, 0.42, 0.42, 4.8, 0.62, 0.62, kTextureScale[kGranite]);
  AddBox(capital, {x - 0.66, y - 0.66, 4.8}, {x + 0.66, y + 0.66, kCapitalTop}, kTextureScale[kGranite]);
  scene.objects.push_back(MakeObject(name + "Capital", kGranite, std::move(capital)));
}

void AddColonnade(TSceneDef& scene) {
  for (const int side : {-1, 1}) {
    for (int i = 0; i < kPillarsPerRow; ++i)
      AddPillar(scene, Numbered(side < 0 ? "PillarL" : "PillarR", i + 1), side * kRowX, i * kPillarSpacing);
    scene.objects.push_back(Box(side < 0 ? "BeamLeft" : "BeamRight", kOak,
                                {side * kRowX - 0.4, kHallNear, kCapitalTop},
                                {side * kRowX + 0.4, kHallFar, kBeamTop}));
  }
  for (int i = 0; i < kPillarsPerRow; ++i) {
    const double y = i * kPillarSpacing;
    scene.objects.push_back(Box(Numbered("CrossBeam", i + 1), kOak, {-kHallHalfWidth, y - 0.3, kBeamTop},
                                {kHallHalfWidth, y + 0.3, kCrossBeamTop}));
  }
}

// The doorway in the far wall, kept together as one group.
TGroupDef MakePortal() {
  const double f = kHallFar;
  TGroupDef portal{"Portal", {0, f - 0.6, 0}, {}};
  portal.objects.push_back(Box("PortalStep", kGranite, {-2.6, f - 1.2, 0}, {2.6, f, 0.25}));
  portal.objects.push_back(Box("PortalJambLeft", kGranite, {-2.2, f - 0.6, 0.25}, {-1.5, f, 4.2}));
  portal.objects.push_back(Box("PortalJambRight", kGranite, {1.5, f - 0.6, 0.25}, {2.2, f, 4.2}));
  portal.objects.push_back(Box("PortalLintel", kGranite, {-2.6, f - 0.8, 4.2}, {2.6, f, 4.9}));
  portal.objects.push_back(Box("PortalDoor", kOak, {-1.5, f - 0.2, 0.25}, {1.5, f, 4.2}));
  return portal;
}

std::string HallMap(const char* texture) {
  return std::string("C:\\3dsmax\\maps\\") + texture;
}

}  // namespace

TSceneDef MakeHall() {
  TSceneDef scene;
  scene.fileName = "pillars2.max";
  scene.exportDate = "Sat Mar 13 16:42:07 2004";
  scene.materials = {
      MakeMaterial("Marble", {0.89, 0.87, 0.83}, 0.35, HallMap(kMarbleTexture)),
      MakeMaterial("Granite", {0.41, 0.36, 0.35}, 0.25, HallMap(kGraniteTexture)),
      MakeMaterial("StoneWall", {0.63, 0.59, 0.51}, 0.05, HallMap(kStoneWallTexture)),
      MakeMaterial("FloorTiles", {0.55, 0.55, 0.5}, 0.4, HallMap(kFloorTexture)),
      MakeMaterial("Oak", {0.5, 0.32, 0.18}, 0.1, HallMap(kOakTexture)),
  };
  AddShell(scene);
  AddColonnade(scene);
  // The objects go out grouped by material, shafts first, as if made in that
  // order: the engine draws them in file order, and every change of texture
  // costs a software renderer a copy of its whole sampler state.
  std::stable_sort(scene.objects.begin(), scene.objects.end(),
                   [](const TGeomObjectDef& a, const TGeomObjectDef& b) { return a.material < b.material; });
  scene.groups.push_back(MakePortal());
  scene.light = {"Omni01", {0, 17.5, 6.2}, {1.0, 0.93, 0.8}, 1.0};
  // Where the engine's viewer starts: eye 2 m up, looking along the hall.
  scene.camera = {"Camera01", {0, 0, 2}, {0, 40, 2}, 0.6861};
  return scene;
}

}  // namespace halvane::assets
