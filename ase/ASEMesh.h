// TMeshASE: the scene's model, an ASE document drawn as textured triangles in
// immediate mode, with one texture per material and one bounding sphere per
// object for culling. Owned by the main window; every call but the
// constructor needs the current GL context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ase/ASE.h"
#include "ase/BaseMesh.h"
#include "ui/GLTexture.h"

namespace halvane {

class TMeshASE : public TMesh {
 public:
  TMeshASE();
  ~TMeshASE() override;

  // Reads the file into ASEFile, then gives material i the texture
  // Textures[i] from TexturePath + the file-name part of its diffuse bitmap,
  // with mipmaps. A texture that does not load shows "Could not load texture
  // " + that path and loading goes on. False when reading fails, or when the
  // material list, a material or its diffuse map is missing; what was read and
  // created until then stays.
  bool Load(const std::string& FileName) override;

  // Draws every object of the document (top-level ones, then each group's)
  // turned by -90 degrees about x, so that the file's Z-up model stands Y-up:
  // a file point (x, y, z) lands at (x, z, -y). Each object uses the texture
  // of its first face's material number, face normals or, with
  // UseVertexNormals, vertex normals, and the texture coordinates as written.
  // With Culling, an object whose sphere lies wholly outside the camera's
  // view-volume planes is skipped; DrawnCount counts the objects drawn.
  // The back faces of an object made of convex solids are left out while its
  // sphere lies beyond the near plane and GL's raster state is the plain one:
  // they could not show, so the picture stays the same but for fragments that
  // tie in depth along an edge. Needs the model-view matrix mode; leaves
  // blending off, face culling as it was, and the last texture bound.
  void Draw(TCamera& Camera) override;
  // Gives every object a sphere enclosing the vertices its faces use, in the
  // turned coordinates Draw tests against the camera's planes, and finds the
  // objects whose back faces never show.
  void BuildBoundingVolumes() override;

  std::unique_ptr<TASEFile> ASEFile;  // owned; empty until Load
  bool UseVertexNormals = false;
  bool Culling = true;
  std::vector<std::unique_ptr<TTexture>> Textures;  // by material number; owned
  int32_t DrawnCount = 0;

 private:
  void LoadTextures();
  // False when the object has nothing to draw.
  bool DrawObject(const TASEGeomObject& object);

  std::vector<uint8_t> hidesBackFaces_;  // by draw position; filled by BuildBoundingVolumes
};

}  // namespace halvane
