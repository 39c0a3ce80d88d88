// Halvane's reader of 3ds Max ASCII exports (ASE) for programs that embed it:
// load a file into plain values and walk its objects, their meshes and the
// materials. The whole interface of the ASE library for embedders; it needs
// nothing but the standard library (no GL, no window system).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace halvane {

struct AseVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct AseColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

// A triangle: indices into the mesh's vertices, and the material number that
// picks a sub-material of the object's material.
struct AseFace {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t materialId = 0;
};

// In the file's coordinates (z up), as exported: already placed in the scene.
struct AseMesh {
  std::vector<AseVector> vertices;
  std::vector<AseFace> faces;
  std::vector<AseVector> textureVertices;            // u, v, w
  std::vector<std::array<int32_t, 3>> textureFaces;  // per face: indices into textureVertices
  std::vector<AseVector> vertexNormals;              // by vertex index; empty when not exported
};

struct AseMaterial {
  int32_t number = 0;  // the number objects refer to it by
  std::string name;
  std::string className;
  AseColor ambient;
  AseColor diffuse;
  AseColor specular;
  float shine = 0.0f;
  float transparency = 0.0f;
  std::string diffuseBitmap;  // the texture's path as the exporting machine wrote it; empty for none
  // A Multi/Sub-Object material's parts, each with its own number; a face's
  // materialId picks the part of that number modulo the count of the list
  // the file gave (the largest number plus one).
  std::vector<AseMaterial> subMaterials;
  int32_t subMaterialCount = 0;
};

struct AseObject {
  std::string name;
  std::string group;  // the group it was exported in; empty for none
  int32_t materialRef = 0;
  bool hasWireframeColor = false;
  AseColor wireframeColor;  // what 3ds Max draws it in without a material, when the file gives one
  bool hasMesh = false;
  AseMesh mesh;
  std::array<float, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major, as GL's
};

struct AseBounds {
  bool empty = true;  // no vertex at all
  AseVector min;
  AseVector max;
};

struct AseModel {
  std::vector<AseObject> objects;      // in file order, then those of each group
  std::vector<AseMaterial> materials;  // in number order; numbers the file left out are absent

  // The material with that number, or null.
  const AseMaterial* Material(int32_t number) const;
  // The box around every vertex of every object.
  AseBounds Bounds() const;
};

// Reads an ASE file into model. False, with the reader's own message in error
// (such as "Brackets do not match!"), for a file that cannot be opened or
// read; it never throws for a missing or malformed file.
bool LoadAse(const std::string& path, AseModel& model, std::string& error);

}  // namespace halvane
