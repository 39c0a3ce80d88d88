// A scene as the asset generator builds it and its text in the layout of a
// 3ds Max ASCII export: tab-indented blocks, four decimals, CR LF line ends.
// Vertices are in world coordinates (3ds Max is Z-up); node transforms carry
// the pivots only.
#pragma once

#include <string>
#include <vector>

namespace halvane::assets {

struct TVec3 {
  double x = 0, y = 0, z = 0;
};

inline TVec3 Sub(const TVec3& a, const TVec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TVec3 Times(const TVec3& a, double f) {
  return {a.x * f, a.y * f, a.z * f};
}
inline double Dot(const TVec3& a, const TVec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// v scaled to length 1; a zero vector stays zero.
TVec3 Unit(const TVec3& v);

struct TFaceDef {
  int a, b, c;      // vertex indices, counter-clockwise seen from the front
  bool ab, bc, ca;  // edge visibility: the diagonal of a quad is hidden
  int smoothing;    // smoothing group, written as exported (0 = none)
};

// One object's triangles. Vertex i has texture vertex i and normal i, so the
// texture faces repeat the faces' indices.
struct TMeshDef {
  std::vector<TVec3> vertices;
  std::vector<TVec3> normals;
  std::vector<TVec3> tvertices;  // u, v, w
  std::vector<TFaceDef> faces;
};

struct TGeomObjectDef {
  std::string name;
  TVec3 pivot;
  int material = 0;  // written as every face's material number and as the material reference
  TMeshDef mesh;
};

struct TGroupDef {
  std::string name;
  TVec3 pivot;
  std::vector<TGeomObjectDef> objects;
};

struct TMaterialDef {
  std::string name;
  TVec3 ambient, diffuse, specular;
  double shine = 0, shineStrength = 0;
  std::string bitmap;  // the diffuse map's path as the artist's machine had it
};

// A Standard material as the exporter writes one: ambient at 0.6 of the
// diffuse colour, a near-white specular, shine strength half the shine.
TMaterialDef MakeMaterial(const std::string& name, const TVec3& diffuse, double shine,
                          const std::string& bitmap);

struct TLightDef {
  std::string name;
  TVec3 position, colour;
  double intensity = 1;
};

struct TCameraDef {
  std::string name;
  TVec3 position, target;
  double fov = 0.7854;  // horizontal, radians
};

struct TSceneDef {
  std::string fileName;  // the .max file the export came from
  std::string exportDate;
  std::vector<TMaterialDef> materials;
  std::vector<TGeomObjectDef> objects;
  std::vector<TGroupDef> groups;
  TLightDef light;
  TCameraDef camera;
};

// The whole export: header, comment, scene, materials, the top-level
// objects, the light, the groups and the camera.
std::string WriteAse(const TSceneDef& scene);

}  // namespace halvane::assets
