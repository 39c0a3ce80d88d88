// Readers of the geometry blocks: the strict vertex and face lists, the face
// list, the normals, the mesh, the geometry object and the group.
#include <stdexcept>
#include <utility>

#include "ase/ASE.h"
#include "ase/ASEReading.h"

namespace halvane {

using namespace ase_reading;

namespace {

// An index as the lists store it; shown is the token as written (a face
// label keeps its colon).
size_t CheckListIndex(int32_t index, std::string_view shown) {
  if (index < 0) throw std::runtime_error("Negative index! (Token: \"" + std::string(shown) + "\")");
  if (index > MaxListIndex)
    throw std::runtime_error("Index too large! (Token: \"" + std::string(shown) + "\")");
  return static_cast<size_t>(index);
}

// The entry at index, the list lengthened with zero entries to reach it;
// the new entries are taken from the stream's budget. shown is the index's
// token as written.
template <class T>
T& EntryAt(TTokenStream& stream, std::vector<T>& entries, size_t index, std::string_view shown) {
  if (entries.size() <= index) {
    if (!stream.TakeListEntries(index + 1 - entries.size()))
      throw std::runtime_error("Index too large for the file! (Token: \"" + std::string(shown) + "\")");
    entries.resize(index + 1);
  }
  return entries[index];
}

// The index that the next token holds, and that token.
std::pair<size_t, std::string_view> NextListIndex(TTokenStream& stream) {
  const std::string_view token = stream.NextToken();
  return {CheckListIndex(ReadInteger(token), token), token};
}

TASETriple NextTriple(TTokenStream& stream) {
  return TASETriple{NextInteger(stream), NextInteger(stream), NextInteger(stream)};
}

void ParseVector3List(TTokenStream& stream, std::string_view keyword, std::string_view prefix,
                      std::vector<TVector3>& entries) {
  ReadStrictList(stream, keyword, prefix, [&] {
    const auto [index, token] = NextListIndex(stream);
    const TVector3 value = NextVector3(stream);
    EntryAt(stream, entries, index, token) = value;
  });
}

void ParseTripleList(TTokenStream& stream, std::string_view keyword, std::string_view prefix,
                     std::vector<TASETriple>& entries) {
  ReadStrictList(stream, keyword, prefix, [&] {
    const auto [index, token] = NextListIndex(stream);
    const TASETriple value = NextTriple(stream);
    EntryAt(stream, entries, index, token) = value;
  });
}

// A new list object replaces the old one before it parses, so that a failure
// leaves the half-read list in the document.
template <class T>
void ParseInto(std::unique_ptr<T>& slot, TTokenStream& stream) {
  slot = std::make_unique<T>();
  slot->Parse(stream);
}

}  // namespace

void TASEMeshVertexList::Parse(TTokenStream& stream) {
  ParseVector3List(stream, "*MESH_VERTEX", "Invalid token in vertex list! (", Vertices);
}

void TASEMeshTVertexList::Parse(TTokenStream& stream) {
  ParseVector3List(stream, "*MESH_TVERT", "Invalid token in tvertex list! (", TVertices);
}

void TASEMeshCVertexList::Parse(TTokenStream& stream) {
  ParseVector3List(stream, "*MESH_VERTCOL", "Invalid token in cvertex list! (", CVertices);
}

void TASEMeshTFaceList::Parse(TTokenStream& stream) {
  ParseTripleList(stream, "*MESH_TFACE", "Invalid token in tface list! (", TFaces);
}

void TASEMeshCFaceList::Parse(TTokenStream& stream) {
  ParseTripleList(stream, "*MESH_CFACE", "Invalid token in cface list! (", CFaces);
}

void TASEMeshFaceList::Parse(TTokenStream& stream) {
  enum { kFace, kSmoothing, kMaterialID };
  static const TKeywordTable keywords{"*MESH_FACE", "*MESH_SMOOTHING", "*MESH_MTLID"};
  bool haveFace = false;  // the current face is the last one read
  size_t currentIndex = 0;
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kFace: {
        // "0:": the index is the label without its last character, whatever it is.
        const std::string_view label = stream.NextToken();
        const std::string_view digits = label.substr(0, label.empty() ? 0 : label.size() - 1);
        const size_t index = CheckListIndex(ReadInteger(digits), label);
        TASEFace face;
        for (int32_t* corner : {&face.A, &face.B, &face.C}) {
          stream.NextToken();  // "A:", "B:", "C:"
          *corner = NextInteger(stream);
        }
        for (bool* edge : {&face.EdgeAB, &face.EdgeBC, &face.EdgeCA}) {
          stream.NextToken();  // "AB:", "BC:", "CA:"
          *edge = NextFlag(stream);
        }
        // Exports follow every face with "*MESH_SMOOTHING"; it is taken here,
        // and its value then passes the loop as an ordinary token.
        stream.NextToken();
        EntryAt(stream, Faces, index, label) = face;
        currentIndex = index;
        haveFace = true;
        break;
      }
      case kSmoothing: {
        const int32_t smoothing = NextInteger(stream);
        if (!haveFace) throw std::runtime_error("Misplaced *MESH_SMOOTHING tag?");
        Faces[currentIndex].Smoothing = smoothing;
        break;
      }
      case kMaterialID: {
        const int32_t material = NextInteger(stream);
        if (!haveFace) throw std::runtime_error("Misplaced *MESH_MTLID tag?");
        Faces[currentIndex].MaterialID = material;
        break;
      }
    }
  });
}

void TASEMeshNormals::Parse(TTokenStream& stream) {
  enum { kFaceNormal, kVertexNormal };
  static const TKeywordTable keywords{"*MESH_FACENORMAL", "*MESH_VERTEXNORMAL"};
  ReadKeywordBlock(stream, keywords, [&](int id) {
    std::vector<TVector3>& normals = id == kFaceNormal ? FaceNormals : VertexNormals;
    const auto [index, token] = NextListIndex(stream);
    const TVector3 value = NextVector3(stream);
    EntryAt(stream, normals, index, token) = value;
  });
}

void TASEMesh::Parse(TTokenStream& stream) {
  enum {
    kTimeValue,
    kNumVertex,
    kNumFaces,
    kNumTVertex,
    kNumCVertex,
    kVertexList,
    kFaceList,
    kTVertexList,
    kCVertexList,
    kTFaceList,
    kCFaceList,
    kNormals
  };
  static const TKeywordTable keywords{"*TIMEVALUE",       "*MESH_NUMVERTEX",  "*MESH_NUMFACES",
                                      "*MESH_NUMTVERTEX", "*MESH_NUMCVERTEX", "*MESH_VERTEX_LIST",
                                      "*MESH_FACE_LIST",  "*MESH_TVERTLIST",  "*MESH_CVERTLIST",
                                      "*MESH_TFACELIST",  "*MESH_CFACELIST",  "*MESH_NORMALS"};
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kTimeValue:
        TimeValue = NextInteger(stream);
        break;
      case kNumVertex:
        NumVertex = NextInteger(stream);
        break;
      case kNumFaces:
        NumFaces = NextInteger(stream);
        break;
      case kNumTVertex:
        NumTVertex = NextInteger(stream);
        break;
      case kNumCVertex:
        NumCVertex = NextInteger(stream);
        break;
      case kVertexList:
        ParseInto(VertexList, stream);
        break;
      case kFaceList:
        ParseInto(FaceList, stream);
        break;
      case kTVertexList:
        ParseInto(TVertexList, stream);
        break;
      case kCVertexList:
        ParseInto(CVertexList, stream);
        break;
      case kTFaceList:
        ParseInto(TFaceList, stream);
        break;
      case kCFaceList:
        ParseInto(CFaceList, stream);
        break;
      case kNormals:
        ParseInto(Normals, stream);
        break;
    }
  });
}

void TASEGeomObject::Parse(TTokenStream& stream) {
  enum { kName, kNodeTM, kMesh, kMotionBlur, kCastShadow, kRecvShadow, kMaterialRef, kWireframeColor };
  static const TKeywordTable keywords{"*NODE_NAME",       "*NODE_TM",         "*MESH",
                                      "*PROP_MOTIONBLUR", "*PROP_CASTSHADOW", "*PROP_RECVSHADOW",
                                      "*MATERIAL_REF",    "*WIREFRAME_COLOR"};
  ReadKeywordBlock(stream, keywords, [&](int id) {
    switch (id) {
      case kName:
        Name = ReadQuoted(stream);
        break;
      case kNodeTM:
        ParseInto(NodeTM, stream);
        break;
      case kMesh:
        ParseInto(Mesh, stream);
        break;
      case kMotionBlur:
        MotionBlur = NextFlag(stream);
        break;
      case kCastShadow:
        CastShadow = NextFlag(stream);
        break;
      case kRecvShadow:
        RecvShadow = NextFlag(stream);
        break;
      case kMaterialRef:
        MaterialRef = NextInteger(stream);
        break;
      case kWireframeColor: {
        TColorRGBA color{0.0f, 0.0f, 0.0f, 1.0f};
        NextRGB(stream, color);
        WireframeColor = color;
        break;
      }
    }
  });
}

void TASEGroup::Parse(TTokenStream& stream) {
  Name = ReadQuoted(stream);
  static const TKeywordTable keywords{"*GEOMOBJECT"};
  ReadKeywordBlock(stream, keywords, [&](int) { ReadPart(GeomObjects, stream); });
}

}  // namespace halvane
