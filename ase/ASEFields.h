// The ASE document's field tables: one per kind of block, each entry naming
// a field once, with its keyword, the way its value is read and its member.
// The block readers (ASE.cpp, ASEGeometry.cpp) and the halvane-ase tool's
// JSON both walk these tables; a JSON key is the member's name. Internal to
// the reader and its tools; no GL, no window system.
#pragma once

#include <array>
#include <string_view>
#include <tuple>
#include <utility>

#include "ase/ASE.h"

namespace halvane {

// How a field's value is read after its keyword, which also fixes how the
// JSON shows it.
enum class TASEValue {
  Quoted,    // a text in double quotes, possibly cut into several tokens
  Token,     // the next token unchanged, quotes kept
  Integer,   // a 32-bit signed integer
  Real,      // a single
  Flag,      // true unless the token is exactly "0"
  Vector,    // three reals
  Color,     // three reals: red, green and blue; the alpha stays 1
  Rows,      // the matrix: the keyword with 0 to 3 appended names a row, three reals
  Block,     // a block read into a new object of the member's class, replacing the old one
  Lists,     // as Block, for an object of lists; the JSON shows its lists in the enclosing object
  Part,      // a new object of the list's class, appended, that reads what follows
  Numbered,  // a number, then a block read into a new object at that number of the list
  Nested,   // as Numbered, read into the enclosing blocks too; passed over unless a number and a block follow
  Maps,     // a block read into the map of the keyword's kind (ASEMapKinds)
  Indexed,  // an index, then the entry's values stored at that index of the list
  Faces,    // a face line, read by the face list
};

// keyword is compared ignoring ASCII case; a field without one is read in
// place, in table order, before the block (a group's name, a face's corners).
template <class Block, class Member>
struct TASEField {
  std::string_view keyword;
  std::string_view name;  // the member's name
  TASEValue value;
  Member Block::*member;
};

// How the JSON shows a block: an object over several lines, an object on one
// line, or the value of its one field alone.
enum class TASEJsonShape { Object, InlineObject, Value };

// An entry of the table of a block, which names it Block.
#define HALVANE_ASE_FIELD(keyword, member, value)      \
  TASEField<Block, decltype(Block::member)> {          \
    keyword, #member, TASEValue::value, &Block::member \
  }

struct TASEMapKindEntry {
  TASEMapKind kind;
  std::string_view keyword;
  std::string_view name;  // the kind's name
};
#define HALVANE_ASE_MAP_KIND(kind, keyword) \
  TASEMapKindEntry {                        \
    kind, keyword, #kind                    \
  }

// The map keywords of a material, in kind order.
inline constexpr std::array<TASEMapKindEntry, ASEMapKindCount> ASEMapKinds{
    HALVANE_ASE_MAP_KIND(mkAmbient, "*MAP_AMBIENT"),
    HALVANE_ASE_MAP_KIND(mkDiffuse, "*MAP_DIFFUSE"),
    HALVANE_ASE_MAP_KIND(mkSpecular, "*MAP_SPECULAR"),
    HALVANE_ASE_MAP_KIND(mkShine, "*MAP_SHINE"),
    HALVANE_ASE_MAP_KIND(mkShineStrength, "*MAP_SHINESTRENGTH"),
    HALVANE_ASE_MAP_KIND(mkSelfIllum, "*MAP_SELFILLUM"),
    HALVANE_ASE_MAP_KIND(mkOpacity, "*MAP_OPACITY"),
    HALVANE_ASE_MAP_KIND(mkFilterColor, "*MAP_FILTERCOLOR"),
    HALVANE_ASE_MAP_KIND(mkBump, "*MAP_BUMP"),
    HALVANE_ASE_MAP_KIND(mkReflect, "*MAP_REFLECT"),
    HALVANE_ASE_MAP_KIND(mkRefract, "*MAP_REFRACT"),
};
static_assert([] {
  for (size_t k = 0; k < ASEMapKinds.size(); ++k)
    if (ASEMapKinds[k].kind != static_cast<TASEMapKind>(k)) return false;
  return true;
}());

// The table of a block: Fields, and optionally Shape (Object when absent),
// InvalidToken (a strict list: every token inside is the one field's
// keyword, any other fails with this prefix) and Labelled (each field read in
// place follows a label token, which is skipped).
template <class Block>
struct TASEFields;

template <>
struct TASEFields<TASEHeader> {
  using Block = TASEHeader;
  static constexpr TASEJsonShape Shape = TASEJsonShape::InlineObject;
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("", Version, Token)};
};

// Its reader also checks the opening quote.
template <>
struct TASEFields<TASEComment> {
  using Block = TASEComment;
  static constexpr TASEJsonShape Shape = TASEJsonShape::Value;
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("", Content, Quoted)};
};

template <>
struct TASEFields<TASEScene> {
  using Block = TASEScene;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*SCENE_FILENAME", FileName, Quoted),
      HALVANE_ASE_FIELD("*SCENE_FIRSTFRAME", FirstFrame, Integer),
      HALVANE_ASE_FIELD("*SCENE_LASTFRAME", LastFrame, Integer),
      HALVANE_ASE_FIELD("*SCENE_FRAMESPEED", FrameSpeed, Integer),
      HALVANE_ASE_FIELD("*SCENE_TICKSPERFRAME", TicksPerFrame, Integer),
      HALVANE_ASE_FIELD("*SCENE_BACKGROUND_STATIC", BackgroundStatic, Color),
      HALVANE_ASE_FIELD("*SCENE_AMBIENT_STATIC", AmbientStatic, Color),
  };
};

template <>
struct TASEFields<TASEMap> {
  using Block = TASEMap;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*MAP_NAME", Name, Quoted),
      HALVANE_ASE_FIELD("*MAP_CLASS", MapClass, Quoted),
      HALVANE_ASE_FIELD("*MAP_SUBNO", SubNo, Integer),
      HALVANE_ASE_FIELD("*MAP_AMOUNT", Amount, Real),
      HALVANE_ASE_FIELD("*BITMAP", Bitmap, Quoted),
      HALVANE_ASE_FIELD("*MAP_TYPE", MapType, Token),
      HALVANE_ASE_FIELD("*UVW_U_OFFSET", UOffset, Real),
      HALVANE_ASE_FIELD("*UVW_V_OFFSET", VOffset, Real),
      HALVANE_ASE_FIELD("*UVW_U_TILING", UTiling, Real),
      HALVANE_ASE_FIELD("*UVW_V_TILING", VTiling, Real),
      HALVANE_ASE_FIELD("*UVW_ANGLE", Angle, Real),
      HALVANE_ASE_FIELD("*UVW_BLUR", Blur, Real),
      HALVANE_ASE_FIELD("*UVW_BLUR_OFFSET", BlurOffset, Real),
      HALVANE_ASE_FIELD("*UVW_NOUSE_AMT", NoiseAmount, Real),  // the exporter's spelling
      HALVANE_ASE_FIELD("*UVW_NOISE_SIZE", NoiseSize, Real),
      HALVANE_ASE_FIELD("*UVW_NOISE_LEVEL", NoiseLevel, Real),
      HALVANE_ASE_FIELD("*UVW_NOISE_PHASE", NoisePhase, Real),
      HALVANE_ASE_FIELD("*BITMAP_FILTER", BitmapFilter, Token),
  };
};

// Every value is also read into the materials the block lies inside.
template <>
struct TASEFields<TASEMaterial> {
  using Block = TASEMaterial;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*MATERIAL_NAME", Name, Quoted),
      HALVANE_ASE_FIELD("*MATERIAL_CLASS", MaterialClass, Quoted),
      HALVANE_ASE_FIELD("*MATERIAL_AMBIENT", Ambient, Color),
      HALVANE_ASE_FIELD("*MATERIAL_DIFFUSE", Diffuse, Color),
      HALVANE_ASE_FIELD("*MATERIAL_SPECULAR", Specular, Color),
      HALVANE_ASE_FIELD("*MATERIAL_SHINE", Shine, Real),
      HALVANE_ASE_FIELD("*MATERIAL_SHINESTRENGTH", ShineStrength, Real),
      HALVANE_ASE_FIELD("*MATERIAL_TRANSPARENCY", Transparency, Real),
      HALVANE_ASE_FIELD("*MATERIAL_WIRESIZE", WireSize, Real),
      HALVANE_ASE_FIELD("*MATERIAL_SHADING", Shading, Token),
      HALVANE_ASE_FIELD("*MATERIAL_XP_FALLOFF", XPFalloff, Real),
      HALVANE_ASE_FIELD("*MATERIAL_SELFILLUM", SelfIllum, Real),
      HALVANE_ASE_FIELD("*MATERIAL_FALLOFF", Falloff, Token),
      HALVANE_ASE_FIELD("*MATERIAL_XP_TYPE", XPType, Token),
      HALVANE_ASE_FIELD("", Maps, Maps),  // keywords from ASEMapKinds
      HALVANE_ASE_FIELD("*SUBMATERIAL", SubMaterials, Nested),
  };
};

// The list's length comes from the numbers alone; a material-count keyword
// is skipped.
template <>
struct TASEFields<TASEMaterialList> {
  using Block = TASEMaterialList;
  static constexpr TASEJsonShape Shape = TASEJsonShape::Value;
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("*MATERIAL", Materials, Numbered)};
};

template <>
struct TASEFields<TASENodeTM> {
  using Block = TASENodeTM;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*NODE_NAME", Name, Quoted),
      HALVANE_ASE_FIELD("*INHERIT_POS", InheritPos, Vector),
      HALVANE_ASE_FIELD("*INHERIT_ROT", InheritRot, Vector),
      HALVANE_ASE_FIELD("*INHERIT_SCL", InheritScl, Vector),
      HALVANE_ASE_FIELD("*TM_ROW", Matrix, Rows),  // *TM_ROW0 to *TM_ROW3
      HALVANE_ASE_FIELD("*TM_POS", Pos, Vector),
      HALVANE_ASE_FIELD("*TM_ROTAXIS", RotAxis, Vector),
      HALVANE_ASE_FIELD("*TM_ROTANGLE", RotAngle, Real),
      HALVANE_ASE_FIELD("*TM_SCALE", Scale, Vector),
      HALVANE_ASE_FIELD("*TM_SCALEAXIS", ScaleAxis, Vector),
      HALVANE_ASE_FIELD("*TM_SCALEAXISANG", ScaleAxisAngle, Real),
  };
};

// A face line: "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0", then the
// face list's keywords that set the face last read.
template <>
struct TASEFields<TASEFace> {
  using Block = TASEFace;
  static constexpr TASEJsonShape Shape = TASEJsonShape::InlineObject;
  static constexpr bool Labelled = true;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("", A, Integer),
      HALVANE_ASE_FIELD("", B, Integer),
      HALVANE_ASE_FIELD("", C, Integer),
      HALVANE_ASE_FIELD("", EdgeAB, Flag),
      HALVANE_ASE_FIELD("", EdgeBC, Flag),
      HALVANE_ASE_FIELD("", EdgeCA, Flag),
      HALVANE_ASE_FIELD("*MESH_SMOOTHING", Smoothing, Integer),
      HALVANE_ASE_FIELD("*MESH_MTLID", MaterialID, Integer),
  };
};

template <>
struct TASEFields<TASEMeshFaceList> {
  using Block = TASEMeshFaceList;
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("*MESH_FACE", Faces, Faces)};
};

template <>
struct TASEFields<TASEMeshVertexList> {
  using Block = TASEMeshVertexList;
  static constexpr std::string_view InvalidToken = "Invalid token in vertex list! (";
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("*MESH_VERTEX", Vertices, Indexed)};
};

template <>
struct TASEFields<TASEMeshTVertexList> {
  using Block = TASEMeshTVertexList;
  static constexpr std::string_view InvalidToken = "Invalid token in tvertex list! (";
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("*MESH_TVERT", TVertices, Indexed)};
};

template <>
struct TASEFields<TASEMeshCVertexList> {
  using Block = TASEMeshCVertexList;
  static constexpr std::string_view InvalidToken = "Invalid token in cvertex list! (";
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("*MESH_VERTCOL", CVertices, Indexed)};
};

template <>
struct TASEFields<TASEMeshTFaceList> {
  using Block = TASEMeshTFaceList;
  static constexpr std::string_view InvalidToken = "Invalid token in tface list! (";
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("*MESH_TFACE", TFaces, Indexed)};
};

template <>
struct TASEFields<TASEMeshCFaceList> {
  using Block = TASEMeshCFaceList;
  static constexpr std::string_view InvalidToken = "Invalid token in cface list! (";
  static constexpr auto Fields = std::tuple{HALVANE_ASE_FIELD("*MESH_CFACE", CFaces, Indexed)};
};

template <>
struct TASEFields<TASEMeshNormals> {
  using Block = TASEMeshNormals;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*MESH_FACENORMAL", FaceNormals, Indexed),
      HALVANE_ASE_FIELD("*MESH_VERTEXNORMAL", VertexNormals, Indexed),
  };
};

// The counts are kept as the file states them; they size nothing.
template <>
struct TASEFields<TASEMesh> {
  using Block = TASEMesh;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*TIMEVALUE", TimeValue, Integer),
      HALVANE_ASE_FIELD("*MESH_NUMVERTEX", NumVertex, Integer),
      HALVANE_ASE_FIELD("*MESH_NUMFACES", NumFaces, Integer),
      HALVANE_ASE_FIELD("*MESH_NUMTVERTEX", NumTVertex, Integer),
      HALVANE_ASE_FIELD("*MESH_NUMCVERTEX", NumCVertex, Integer),
      HALVANE_ASE_FIELD("*MESH_VERTEX_LIST", VertexList, Lists),
      HALVANE_ASE_FIELD("*MESH_FACE_LIST", FaceList, Lists),
      HALVANE_ASE_FIELD("*MESH_TVERTLIST", TVertexList, Lists),
      HALVANE_ASE_FIELD("*MESH_CVERTLIST", CVertexList, Lists),
      HALVANE_ASE_FIELD("*MESH_TFACELIST", TFaceList, Lists),
      HALVANE_ASE_FIELD("*MESH_CFACELIST", CFaceList, Lists),
      HALVANE_ASE_FIELD("*MESH_NORMALS", Normals, Lists),
  };
};

template <>
struct TASEFields<TASEGeomObject> {
  using Block = TASEGeomObject;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*NODE_NAME", Name, Quoted),
      HALVANE_ASE_FIELD("*NODE_TM", NodeTM, Block),
      HALVANE_ASE_FIELD("*MESH", Mesh, Block),
      HALVANE_ASE_FIELD("*PROP_MOTIONBLUR", MotionBlur, Flag),
      HALVANE_ASE_FIELD("*PROP_CASTSHADOW", CastShadow, Flag),
      HALVANE_ASE_FIELD("*PROP_RECVSHADOW", RecvShadow, Flag),
      HALVANE_ASE_FIELD("*MATERIAL_REF", MaterialRef, Integer),
      HALVANE_ASE_FIELD("*WIREFRAME_COLOR", WireframeColor, Color),
  };
};

// Geometry objects of groups nested in the group are appended to it too.
template <>
struct TASEFields<TASEGroup> {
  using Block = TASEGroup;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("", Name, Quoted),
      HALVANE_ASE_FIELD("*GEOMOBJECT", GeomObjects, Part),
  };
};

// The root has no block: its keywords are looked for in the whole text.
template <>
struct TASEFields<TASEFile> {
  using Block = TASEFile;
  static constexpr auto Fields = std::tuple{
      HALVANE_ASE_FIELD("*3DSMAX_ASCIIEXPORT", Header, Block),
      HALVANE_ASE_FIELD("*COMMENT", Comments, Part),
      HALVANE_ASE_FIELD("*SCENE", Scene, Block),
      HALVANE_ASE_FIELD("*MATERIAL_LIST", MaterialList, Block),
      HALVANE_ASE_FIELD("*GEOMOBJECT", GeomObjects, Part),
      HALVANE_ASE_FIELD("*GROUP", Groups, Part),
  };
};

#undef HALVANE_ASE_FIELD
#undef HALVANE_ASE_MAP_KIND

// The JSON shape of a block's table.
template <class Block>
constexpr TASEJsonShape ASEJsonShape() {
  if constexpr (requires { TASEFields<Block>::Shape; }) {
    return TASEFields<Block>::Shape;
  } else {
    return TASEJsonShape::Object;
  }
}

template <class Block, size_t I>
constexpr const auto& FieldAt() {
  return std::get<I>(TASEFields<Block>::Fields);
}

template <class Block, class Visit, size_t... I>
constexpr void ForEachFieldIndex(Visit&& visit, std::index_sequence<I...>) {
  (visit(std::integral_constant<size_t, I>{}), ...);
}
// Calls visit(std::integral_constant<size_t, I>{}) for every field I of
// Block's table, in table order; FieldAt<Block, I>() is then a constant.
template <class Block, class Visit>
constexpr void ForEachFieldIndex(Visit&& visit) {
  ForEachFieldIndex<Block>(
      visit, std::make_index_sequence<std::tuple_size_v<decltype(TASEFields<Block>::Fields)>>{});
}

}  // namespace halvane
