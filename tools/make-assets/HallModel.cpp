// Builds the colonnade hall: floor, ceiling and four walls; two rows of eight
// pillars, each a plinth, a marble shaft and a capital; a beam along each row
// and a cross beam over each pair; and the portal in the far wall as a group.
// Every solid is closed and wound counter-clockwise seen from outside, with
// its own vertices per flat side so vertex normals stay flat there.
#include "tools/make-assets/HallModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace halvane::assets {
namespace {

constexpr double kPi = 3.14159265358979323846;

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

// Adds one flat quad p0..p3 (counter-clockwise from the front) as two
// triangles sharing a hidden diagonal. Texture coordinates are the corners'
// positions along the quad's own right and up directions, in copies of the
// texture: walls show their texture upright, and a horizontal face shows it
// with u along longAxis.
void AddQuad(TMeshDef& mesh, const TVec3 (&p)[4], double scale, const TVec3& longAxis, int smoothing) {
  const TVec3 normal = Unit(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])));
  // right, up and normal form a right-handed frame: right = up x normal.
  const TVec3 up = std::fabs(normal.z) > 0.7 ? Unit(Cross(normal, longAxis))
                                             : Unit(Sub(TVec3{0, 0, 1}, Times(normal, normal.z)));
  const TVec3 right = Cross(up, normal);
  const int first = int(mesh.vertices.size());
  for (const TVec3& corner : p) {
    mesh.vertices.push_back(corner);
    mesh.normals.push_back(normal);
    mesh.tvertices.push_back({Dot(corner, right) / scale, Dot(corner, up) / scale, 0});
  }
  mesh.faces.push_back({first, first + 1, first + 2, true, true, false, smoothing});
  mesh.faces.push_back({first, first + 2, first + 3, false, true, true, smoothing});
}

// A hexahedron from its bottom and top rectangles, each given by its
// centre and half sizes; equal rectangles make a box, a wider top a capital.
void AddBlock(TMeshDef& mesh, const TVec3& bottomCentre, double bottomHalfX, double bottomHalfY, double topZ,
              double topHalfX, double topHalfY, double scale) {
  const double z0 = bottomCentre.z, cx = bottomCentre.x, cy = bottomCentre.y;
  const TVec3 b[4] = {{cx - bottomHalfX, cy - bottomHalfY, z0},
                      {cx + bottomHalfX, cy - bottomHalfY, z0},
                      {cx + bottomHalfX, cy + bottomHalfY, z0},
                      {cx - bottomHalfX, cy + bottomHalfY, z0}};
  const TVec3 t[4] = {{cx - topHalfX, cy - topHalfY, topZ},
                      {cx + topHalfX, cy - topHalfY, topZ},
                      {cx + topHalfX, cy + topHalfY, topZ},
                      {cx - topHalfX, cy + topHalfY, topZ}};
  const TVec3 longAxis = bottomHalfY > bottomHalfX ? TVec3{0, 1, 0} : TVec3{1, 0, 0};
  AddQuad(mesh, {b[0], b[3], b[2], b[1]}, scale, longAxis, 2);  // bottom, facing -z
  AddQuad(mesh, {t[0], t[1], t[2], t[3]}, scale, longAxis, 3);  // top
  for (int side = 0; side < 4; ++side) {
    const int next = (side + 1) % 4;
    AddQuad(mesh, {b[side], b[next], t[next], t[side]}, scale, longAxis, 4 + side);
  }
}

void AddBox(TMeshDef& mesh, const TVec3& min, const TVec3& max, double scale) {
  const double hx = (max.x - min.x) / 2, hy = (max.y - min.y) / 2;
  AddBlock(mesh, {min.x + hx, min.y + hy, min.z}, hx, hy, max.z, hx, hy, scale);
}

// An upright cylinder with smooth sides (the seam column is doubled so u
// runs on from 0 to 2) and flat caps.
void AddCylinder(TMeshDef& mesh, const TVec3& bottomCentre, double radius, double top, int sides,
                 double scale) {
  const int ring = int(mesh.vertices.size());
  const double circumference = 2 * kPi * radius;
  for (int i = 0; i <= sides; ++i) {
    const double angle = 2 * kPi * i / sides;
    const TVec3 radial{std::cos(angle), std::sin(angle), 0};
    const double u = std::max(1.0, std::round(circumference / scale)) * i / sides;
    for (const double z : {bottomCentre.z, top}) {
      mesh.vertices.push_back({bottomCentre.x + radius * radial.x, bottomCentre.y + radius * radial.y, z});
      mesh.normals.push_back(radial);
      mesh.tvertices.push_back({u, z / scale, 0});
    }
  }
  for (int i = 0; i < sides; ++i) {
    const int b0 = ring + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    mesh.faces.push_back({b0, b1, t1, true, true, false, 1});
    mesh.faces.push_back({b0, t1, t0, false, true, true, 1});
  }
  for (const bool isTop : {false, true}) {
    const double z = isTop ? top : bottomCentre.z;
    const TVec3 normal{0, 0, isTop ? 1.0 : -1.0};
    const int centre = int(mesh.vertices.size());
    mesh.vertices.push_back({bottomCentre.x, bottomCentre.y, z});
    mesh.normals.push_back(normal);
    mesh.tvertices.push_back({bottomCentre.x / scale, bottomCentre.y / scale, 0});
    for (int i = 0; i < sides; ++i) {
      const double angle = 2 * kPi * i / sides;
      const TVec3 p{bottomCentre.x + radius * std::cos(angle), bottomCentre.y + radius * std::sin(angle), z};
      mesh.vertices.push_back(p);
      mesh.normals.push_back(normal);
      mesh.tvertices.push_back({p.x / scale, p.y / scale, 0});
    }
    for (int i = 0; i < sides; ++i) {
      const int a = centre + 1 + i, b = centre + 1 + (i + 1) % sides;
      if (isTop)
        mesh.faces.push_back({centre, a, b, false, true, false, 0});
      else
        mesh.faces.push_back({centre, b, a, false, true, false, 0});
    }
  }
}

// Pivot at the centre of the bottom of the object's bounds, as 3ds Max puts
// it for the primitives these stand for.
TGeomObjectDef Object(const std::string& name, int material, TMeshDef mesh) {
  TVec3 min = mesh.vertices.front(), max = min;
  for (const TVec3& v : mesh.vertices) {
    min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
    max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
  }
  return {name, {(min.x + max.x) / 2, (min.y + max.y) / 2, min.z}, material, std::move(mesh)};
}

TGeomObjectDef Box(const std::string& name, int material, const TVec3& min, const TVec3& max) {
  TMeshDef mesh;
  AddBox(mesh, min, max, kTextureScale[material]);
  return Object(name, material, std::move(mesh));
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
  scene.objects.push_back(Object(name + "Base", kGranite, std::move(plinth)));

  TMeshDef shaft;
  AddCylinder(shaft, {x, y, kPlinthTop}, kShaftRadius, kShaftTop, kShaftSides, kTextureScale[kMarble]);
  scene.objects.push_back(Object(name + "Shaft", kMarble, std::move(shaft)));

  TMeshDef capital;
  AddBlock(capital, {x, y, kShaftTop}, 0.42, 0.42, 4.8, 0.62, 0.62, kTextureScale[kGranite]);
  AddBox(capital, {x - 0.66, y - 0.66, 4.8}, {x + 0.66, y + 0.66, kCapitalTop}, kTextureScale[kGranite]);
  scene.objects.push_back(Object(name + "Capital", kGranite, std::move(capital)));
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

TMaterialDef Material(const char* name, const TVec3& diffuse, double shine, const char* texture) {
  return {name,
          Times(diffuse, 0.6),
          diffuse,
          {0.9, 0.9, 0.9},
          shine,
          shine / 2,
          std::string("C:\\3dsmax\\maps\\") + texture};
}

}  // namespace

TSceneDef MakeHall() {
  TSceneDef scene;
  scene.fileName = "pillars2.max";
  scene.exportDate = "Sat Mar 13 16:42:07 2004";
  scene.materials = {
      Material("Marble", {0.89, 0.87, 0.83}, 0.35, kMarbleTexture),
      Material("Granite", {0.41, 0.36, 0.35}, 0.25, kGraniteTexture),
      Material("StoneWall", {0.63, 0.59, 0.51}, 0.05, kStoneWallTexture),
      Material("FloorTiles", {0.55, 0.55, 0.5}, 0.4, kFloorTexture),
      Material("Oak", {0.5, 0.32, 0.18}, 0.1, kOakTexture),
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
