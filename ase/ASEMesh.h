// TMeshASE: the scene's model, an ASE document drawn as textured triangles
// from a vertex buffer built when it loads (immediate mode where the context
// has no buffer objects), with one texture per material and one bounding
// sphere per object for culling. Owned by the main window; every call but the
// constructor needs the current GL context, the destructor too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ase/ASE.h"
#include "ase/BaseMesh.h"
#include "ase/MeshDrawList.h"
#include "render/GLBufferObjects.h"
#include "ui/GLTexture.h"

namespace halvane {

class TMeshASE : public TMesh {
 public:
  TMeshASE();
  ~TMeshASE() override;

  // Reads the file into ASEFile, then gives material i the texture
  // Textures[i] from TexturePath + the file name of its diffuse bitmap (the
  // text after its last backslash, colon or slash), with mipmaps; when no
  // such file exists, from the file of that name beside the model file. Both
  // are found in any letter case. A texture that does not load shows "Could
  // not load texture " + TexturePath + that name and loading goes on. False when reading fails, or when the
  // material list, a material or its diffuse map is missing; what was read and
  // created until then stays. Then, whatever was read, it builds the draw
  // list Draw sends and, where the context offers buffer objects, puts it in
  // a vertex buffer; a document changed afterwards draws as it was loaded.
  bool Load(const std::string& FileName) override;
  // Why the last Load returned false (the reader's own message); empty after
  // one that succeeded.
  std::string LoadError;

  // Draws every object of the document (top-level ones, then each group's)
  // turned by -90 degrees about x, so that the file's Z-up model stands Y-up:
  // a file point (x, y, z) lands at (x, z, -y). Each object uses the texture
  // of its first face's material number, face normals or, with
  // UseVertexNormals, vertex normals, and the texture coordinates as written.
  // With Culling, an object whose sphere lies wholly outside the camera's
  // view-volume planes is skipped; DrawnCount counts the objects drawn.
  // The back faces of a convex solid are left out while the eye is outside
  // it by more than the reach of the near plane, in a view that does not
  // mirror: they could not show, so the picture stays the same but for
  // fragments that tie in depth along an edge. Needs the main window's state:
  // the model-view matrix mode, face culling off with the back face culled
  // when it is on, fronts wound counter-clockwise, and no client array in
  // use. Leaves all of it so, blending off and the last texture bound.
  void Draw(TCamera& Camera) override;
  // Gives every object a sphere enclosing the vertices its faces use, in the
  // turned coordinates Draw tests against the camera's planes.
  void BuildBoundingVolumes() override;

  // True when the last Load put the corners into a vertex buffer object.
  bool DrawsFromBuffer() const { return buffer_ != 0; }

  std::unique_ptr<TASEFile> ASEFile;  // owned; empty until Load
  bool UseVertexNormals = false;
  bool Culling = true;
  std::vector<std::unique_ptr<TTexture>> Textures;  // by material number; owned
  int32_t DrawnCount = 0;
  // Read by Load: false keeps the immediate mode even where the context
  // offers buffer objects (tests compare the two).
  bool UseBufferObjects = true;

 private:
  void LoadTextures();
  // The file a texture of this file name is loaded from.
  std::string TextureFile(const std::string& name) const;
  // The draw list and, where the context has them, its vertex buffer.
  void BuildDrawData();
  void ReleaseBuffer();
  // Draws corners [first, first + count) of the draw list.
  void DrawCorners(int32_t first, int32_t count) const;

  std::string modelFolder_;  // of the file Load was given, ending in "/"; "" for none
  TMeshDrawList drawList_;
  TGLBufferFunctions bufferGL_;
  uint32_t buffer_ = 0;  // 0: immediate mode from drawList_.Corners
};

}  // namespace halvane
