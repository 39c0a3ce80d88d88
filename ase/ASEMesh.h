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

// Which rules a mesh follows. The bundled hall's: one texture per material
// from its diffuse map, each object in the texture of its first face's
// material number, a modal message per texture that does not load, no light.
// A model of the user's own: materials as 3ds Max means them (the object's
// material reference, sub-materials by face), colours where there is no
// bitmap, the maps' texture transforms, textures looked for in more places
// with their failures reported as lines, and a headlight.
enum class TMeshKind { Hall, UserModel };

class TMeshASE : public TMesh {
 public:
  TMeshASE();
  ~TMeshASE() override;

  // The most faces one model may have: their corners must fit in a vertex
  // buffer llvmpipe takes (a buffer of 2 GiB or more crashes it), with room.
  static constexpr int64_t MaxFaces = 4000000;

  // Reads the file into ASEFile, then loads the textures by Kind's rules and
  // builds the draw list Draw sends and, where the context offers buffer
  // objects, puts it in a vertex buffer; a document changed afterwards draws
  // as it was loaded. False when reading fails, when the model has more than
  // MaxFaces faces (nothing is drawn then), or, for the hall, when the
  // material list, a material or its diffuse map is missing; what was read
  // and created until then stays.
  //
  // The hall: material i gets the texture Textures[i] from TexturePath + the
  // file name of its diffuse bitmap (the text after its last backslash, colon
  // or slash), with mipmaps; when no such file exists, from the file of that
  // name beside the model file. Both are found in any letter case. Materials
  // that name the same file share its texture. A texture that does not load
  // shows "Could not load texture " + TexturePath + that name, once per
  // name, and loading goes on.
  //
  // A user's model: each distinct bitmap its faces use is looked for in
  // TexturePath, beside the model, then in TextureFolders, in any letter
  // case, a name without extension as .tga, .png, .jpg, .jpeg and .bmp;
  // loaded once into Textures (in the order first met) and shared. Those
  // that do not load are reported in Messages, never in a message box.
  bool Load(const std::string& FileName) override;
  // Why the last Load returned false (the reader's own message); empty after
  // one that succeeded.
  std::string LoadError;
  // A user's model's lines from the last Load: "Could not load texture NAME
  // (for material M): tried PATH (REASON), ..." per texture that did not
  // load, then "Loaded N of M textures"; empty when every texture loaded.
  // Outside text in them is escaped.
  std::vector<std::string> Messages;

  // Draws every object of the document (top-level ones, then each group's)
  // turned by -90 degrees about x, so that the file's Z-up model stands Y-up:
  // a file point (x, y, z) lands at (x, z, -y). The hall: each object uses
  // the texture of its first face's material number; a user's model: each
  // face its surface's texture and colour, lit by the headlight when it is
  // on. Face normals or, with UseVertexNormals, vertex normals; texture
  // coordinates as written (for a user's model, as its maps place them).
  // With Culling, an object whose sphere lies wholly outside the camera's
  // view-volume planes is skipped; DrawnCount counts the objects drawn.
  // The back faces of a convex solid are left out while the eye is outside
  // it by more than the reach of the near plane, in a view that does not
  // mirror: they could not show, so the picture stays the same but for
  // fragments that tie in depth along an edge. Needs the main window's state:
  // the model-view matrix mode, face culling off with the back face culled
  // when it is on, fronts wound counter-clockwise, lighting off and no client
  // array in use. Leaves all of it so, blending off and the last texture
  // bound (a user's model: the colour white).
  void Draw(TCamera& Camera) override;
  // Gives every object a sphere enclosing the vertices its faces use, in the
  // turned coordinates Draw tests against the camera's planes.
  void BuildBoundingVolumes() override;

  // True when the last Load put the corners into a vertex buffer object.
  bool DrawsFromBuffer() const { return buffer_ != 0; }

  // A light at the eye, shining where the camera looks, on both sides of
  // every face; textures are modulated by it. Only a user's model is lit;
  // on by default.
  bool Headlight() const { return headlight_; }
  void SetHeadlight(bool on) { headlight_ = on; }

  std::unique_ptr<TASEFile> ASEFile;  // owned; empty until Load
  TMeshKind Kind = TMeshKind::Hall;   // read by Load
  // A user's model: folders looked in after the texture folder and the
  // model's own, each ending in its separator.
  std::vector<std::string> TextureFolders;
  bool UseVertexNormals = false;
  bool Culling = true;
  // The hall: by material number, shared between materials that name the
  // same file; a user's model: one per distinct texture file. Owned
  // together; each texture's Name is its file's name as on disk (the hall:
  // as the bitmap wrote it).
  std::vector<std::shared_ptr<TTexture>> Textures;
  int32_t DrawnCount = 0;
  // Read by Load: false keeps the immediate mode even where the context
  // offers buffer objects (tests compare the two).
  bool UseBufferObjects = true;
  // Read by Load: the most bytes the model's textures may take in GL, with
  // their mipmaps; a texture beyond it does not load.
  uint64_t TextureBudget = uint64_t{1} << 30;

 private:
  void LoadTextures();
  // A user's model's textures and the surfaces of its faces.
  void LoadModelTextures(TMeshSurfaces& surfaces);
  // The slot in Textures of the bitmap file name, loaded at its first use;
  // -1 when it does not load. label names the material that asks first.
  int32_t ModelTextureSlot(const std::string& name, const std::string& label);
  // The file a texture of this file name is loaded from (the hall).
  std::string TextureFile(const std::string& name) const;
  // Whether the texture's GL memory still fits the budget; it is counted if so.
  bool WithinBudget(const TTexture& texture);
  int64_t FaceCount() const;
  // The draw list and, where the context has them, its vertex buffer.
  void BuildDrawData(const TMeshSurfaces* surfaces);
  void ReleaseBuffer();
  // Draws corners [first, first + count) of the draw list.
  void DrawCorners(int32_t first, int32_t count) const;
  void BeginLight() const;
  void EndLight() const;

  std::string modelFolder_;  // of the file Load was given, ending in "/"; "" for none
  TMeshDrawList drawList_;
  TGLBufferFunctions bufferGL_;
  uint32_t buffer_ = 0;  // 0: immediate mode from drawList_.Corners
  uint64_t textureBytes_ = 0;
  std::vector<std::string> texturePaths_;  // a user's model: the file of each of Textures
  bool colored_ = false;                   // the corners' colours are sent: a user's model
  bool headlight_ = true;
};

}  // namespace halvane
