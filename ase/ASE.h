// The ASE document: a 3ds Max ASCII export read into a tree of plain objects,
// one class per kind of block, each with its Parse reader; the keywords and
// how their values are read are the blocks' field tables (ASEFields.h). The
// ASE mesh draws it; the halvane-ase tool prints it. No GL, no window system.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ase/TokenStream.h"
#include "math/BaseTypes.h"
#include "scene/BoundingVolumes.h"

namespace halvane {

// The largest list index (vertex, face label, normal, texture and colour
// entries) a file may use. Lists grow to their largest index, so an index of
// a few billions would make a tiny file allocate gigabytes; no export comes
// near 16,777,215. Larger indices fail with "Index too large! (Token: ...)".
constexpr int32_t MaxListIndex = 16777215;
// The largest material number, for the same reason; larger numbers fail with
// "Material number too large! (Token: ...)".
constexpr int32_t MaxMaterialNumber = 65535;
// The most levels a material and the sub-materials inside it may nest, the
// material itself the first. Every level is read, kept, walked and freed by
// code that calls itself for the level inside, so a file of thousands of
// levels would run out of stack; exports nest two or three. A deeper one
// fails with "Sub-materials nested too deeply! (Token: ...)".
constexpr size_t MaxMaterialNesting = 64;

struct TVector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// ---------------------------------------------------------------------------
// Header, comments, scene

class TASEHeader {
 public:
  void Parse(TTokenStream& stream);  // the one token after the keyword, unchanged
  std::string Version;
};

class TASEComment {
 public:
  // A quoted text; "Comment not in quotes? (Last token: ...)" when its first
  // token does not start with a double quote.
  void Parse(TTokenStream& stream);
  std::string Content;
};

class TASEScene {
 public:
  void Parse(TTokenStream& stream);
  std::string FileName;
  int32_t FirstFrame = 0;
  int32_t LastFrame = 0;
  int32_t FrameSpeed = 0;
  int32_t TicksPerFrame = 0;
  TColorRGBA BackgroundStatic{0.0f, 0.0f, 0.0f, 1.0f};
  TColorRGBA AmbientStatic{0.0f, 0.0f, 0.0f, 1.0f};
};

// ---------------------------------------------------------------------------
// Materials

enum TASEMapKind {
  mkAmbient,
  mkDiffuse,
  mkSpecular,
  mkShine,
  mkShineStrength,
  mkSelfIllum,
  mkOpacity,
  mkFilterColor,
  mkBump,
  mkReflect,
  mkRefract
};
constexpr int ASEMapKindCount = mkRefract + 1;

class TASEMap {
 public:
  void Parse(TTokenStream& stream);
  std::string Name;
  std::string MapClass;
  int32_t SubNo = 0;
  float Amount = 0.0f;
  std::string Bitmap;   // the image file's path as written, usually a Windows path
  std::string MapType;  // a token, quotes kept
  float UOffset = 0.0f;
  float VOffset = 0.0f;
  float UTiling = 0.0f;
  float VTiling = 0.0f;
  float Angle = 0.0f;
  float Blur = 0.0f;
  float BlurOffset = 0.0f;
  float NoiseAmount = 0.0f;
  float NoiseSize = 0.0f;
  float NoiseLevel = 0.0f;
  float NoisePhase = 0.0f;
  std::string BitmapFilter;
};

class TASEMaterial {
 public:
  // A "*SUBMATERIAL n {...}" block is read into SubMaterials[n] as well: the
  // material itself still takes every value written anywhere inside it, the
  // last one winning, as when the block was skipped.
  void Parse(TTokenStream& stream);
  std::string Name;
  std::string MaterialClass;
  TColorRGBA Ambient{0.0f, 0.0f, 0.0f, 1.0f};
  TColorRGBA Diffuse{0.0f, 0.0f, 0.0f, 1.0f};
  TColorRGBA Specular{0.0f, 0.0f, 0.0f, 1.0f};
  float Shine = 0.0f;
  float ShineStrength = 0.0f;
  float Transparency = 1.0f;
  float WireSize = 1.0f;
  std::string Shading;
  float XPFalloff = 0.0f;
  float SelfIllum = 0.0f;
  std::string Falloff;
  std::string XPType;
  std::array<std::unique_ptr<TASEMap>, ASEMapKindCount> Maps;  // indexed by TASEMapKind; owned
  // A Multi/Sub-Object material's parts by sub-material number; owned, empty
  // entries for gaps. A faces' material id picks one, modulo their count.
  std::vector<std::unique_ptr<TASEMaterial>> SubMaterials;
};

class TASEMaterialList {
 public:
  // "*MATERIAL n {...}" at number n; the list's length comes from the numbers
  // alone, a material-count keyword is skipped.
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(Materials.size()); }
  // The material with that number; nullptr for a number that never appeared
  // or lies outside the list.
  TASEMaterial* Items(int number) const;
  std::vector<std::unique_ptr<TASEMaterial>> Materials;  // owned; empty entries for gaps
};

// ---------------------------------------------------------------------------
// Node transform

class TASENodeTM {
 public:
  void Parse(TTokenStream& stream);
  std::string Name;
  TVector3 InheritPos;
  TVector3 InheritRot;
  TVector3 InheritScl;
  // GL element order; the file's row r is row r here (elements r, 4 + r,
  // 8 + r, 12 + r), so the translation of "*TM_ROW3" lands in the fourth row.
  TMatrix Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  TVector3 Pos;
  TVector3 RotAxis;
  float RotAngle = 0.0f;
  TVector3 Scale;
  TVector3 ScaleAxis;
  float ScaleAxisAngle = 0.0f;
};

// ---------------------------------------------------------------------------
// Geometry

struct TASEFace {
  int32_t A = 0;  // vertex indices of the corners
  int32_t B = 0;
  int32_t C = 0;
  bool EdgeAB = false;  // edge visible
  bool EdgeBC = false;
  bool EdgeCA = false;
  int32_t Smoothing = 0;
  int32_t MaterialID = 0;
};

// Indices into the texture-vertex or colour-vertex list, one triple per face.
struct TASETriple {
  int32_t A = 0;
  int32_t B = 0;
  int32_t C = 0;
};

// The strict lists: every entry is "KEYWORD index values...", stored at its
// index; the array grows to the largest index, gaps hold zeros.
class TASEMeshVertexList {
 public:
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(Vertices.size()); }
  TVector3 Items(int index) const { return Vertices.at(static_cast<size_t>(index)); }
  std::vector<TVector3> Vertices;
};

class TASEMeshTVertexList {
 public:
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(TVertices.size()); }
  TVector3 Items(int index) const { return TVertices.at(static_cast<size_t>(index)); }
  std::vector<TVector3> TVertices;  // u, v, w in x, y, z
};

class TASEMeshCVertexList {
 public:
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(CVertices.size()); }
  TVector3 Items(int index) const { return CVertices.at(static_cast<size_t>(index)); }
  std::vector<TVector3> CVertices;  // r, g, b in x, y, z
};

class TASEMeshTFaceList {
 public:
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(TFaces.size()); }
  TASETriple Items(int index) const { return TFaces.at(static_cast<size_t>(index)); }
  std::vector<TASETriple> TFaces;
};

class TASEMeshCFaceList {
 public:
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(CFaces.size()); }
  TASETriple Items(int index) const { return CFaces.at(static_cast<size_t>(index)); }
  std::vector<TASETriple> CFaces;
};

// A keyword block of faces. The exported face line's "*MESH_SMOOTHING" is
// taken as the face's last token, so exported smoothing groups are not kept;
// "*MESH_MTLID" after it sets the face's material number.
class TASEMeshFaceList {
 public:
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(Faces.size()); }
  TASEFace Items(int index) const { return Faces.at(static_cast<size_t>(index)); }
  std::vector<TASEFace> Faces;
};

class TASEMeshNormals {
 public:
  void Parse(TTokenStream& stream);
  int FaceNormalCount() const { return static_cast<int>(FaceNormals.size()); }
  int VertexNormalCount() const { return static_cast<int>(VertexNormals.size()); }
  TVector3 FaceNormalItems(int index) const { return FaceNormals.at(static_cast<size_t>(index)); }
  TVector3 VertexNormalItems(int index) const { return VertexNormals.at(static_cast<size_t>(index)); }
  std::vector<TVector3> FaceNormals;    // by face index
  std::vector<TVector3> VertexNormals;  // by vertex index: the last normal written for a vertex wins
};

class TASEMesh {
 public:
  void Parse(TTokenStream& stream);
  int32_t TimeValue = 0;
  // The counts as the file states them; they size nothing.
  int32_t NumVertex = 0;
  int32_t NumFaces = 0;
  int32_t NumTVertex = 0;
  int32_t NumCVertex = 0;
  // Each owned; none when the file has no such block.
  std::unique_ptr<TASEMeshVertexList> VertexList;
  std::unique_ptr<TASEMeshFaceList> FaceList;
  std::unique_ptr<TASEMeshTVertexList> TVertexList;
  std::unique_ptr<TASEMeshCVertexList> CVertexList;
  std::unique_ptr<TASEMeshTFaceList> TFaceList;
  std::unique_ptr<TASEMeshCFaceList> CFaceList;
  std::unique_ptr<TASEMeshNormals> Normals;
};

class TASEGeomObject {
 public:
  // The last "*MESH" block anywhere inside the object is the one kept.
  void Parse(TTokenStream& stream);
  std::string Name;
  std::unique_ptr<TASENodeTM> NodeTM;  // owned; none until "*NODE_TM"
  std::unique_ptr<TASEMesh> Mesh;      // owned; none until "*MESH"
  bool MotionBlur = false;
  bool CastShadow = false;
  bool RecvShadow = false;
  int32_t MaterialRef = 0;
  // The colour 3ds Max draws the object in when it has no material; none
  // when the file gives none.
  std::optional<TColorRGBA> WireframeColor;
  // A sphere volume given by the ASE mesh after loading; owned from then on.
  std::unique_ptr<TBoundingVolume> BoundingVolume;
};

class TASEGroup {
 public:
  // The quoted name, then a block whose geometry objects, at any depth, are
  // appended to this group.
  void Parse(TTokenStream& stream);
  int Count() const { return static_cast<int>(GeomObjects.size()); }
  TASEGeomObject* Items(int index) const { return GeomObjects.at(static_cast<size_t>(index)).get(); }
  std::string Name;
  std::vector<std::unique_ptr<TASEGeomObject>> GeomObjects;  // owned
};

// ---------------------------------------------------------------------------
// The root

class TASEFile {
 public:
  // Reads the whole file. Every failure raises a std::runtime_error with its
  // message; what was read before it stays in the document.
  void LoadFromFile(const std::string& fileName);
  // Reads the rest of the stream's text.
  void Parse(TTokenStream& stream);

  int GeomObjectCount() const { return static_cast<int>(GeomObjects.size()); }
  int GroupCount() const { return static_cast<int>(Groups.size()); }

  // Everything owned; a repeated header, scene or material list replaces the
  // previous one, comments, objects and groups are appended.
  std::unique_ptr<TASEHeader> Header;
  std::vector<std::unique_ptr<TASEComment>> Comments;
  std::unique_ptr<TASEScene> Scene;
  std::unique_ptr<TASEMaterialList> MaterialList;
  std::vector<std::unique_ptr<TASEGeomObject>> GeomObjects;
  std::vector<std::unique_ptr<TASEGroup>> Groups;
};

}  // namespace halvane
