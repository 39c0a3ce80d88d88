// Readers of the geometry blocks: the strict vertex and face lists, the face
// list, the normals, the mesh, the geometry object and the group, each by its
// field table.
#include <stdexcept>

#include "ase/ASE.h"
#include "ase/ASEReading.h"

namespace halvane {

using namespace ase_reading;

void TASEMeshVertexList::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMeshTVertexList::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMeshCVertexList::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMeshTFaceList::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMeshCFaceList::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMeshFaceList::Parse(TTokenStream& stream) {
  constexpr std::string_view faceKeyword = FieldAt<TASEMeshFaceList, 0>().keyword;
  const TFieldDispatch<TASEFace>& faceKeywords = TFieldDispatch<TASEFace>::Get();
  bool haveFace = false;  // the current face is the last one read
  size_t currentIndex = 0;
  ReadBlockTokens(stream, [&](std::string_view token) {
    if (SameIgnoringCase(token, faceKeyword)) {
      // "0:": the index is the label without its last character, whatever it is.
      const std::string_view label = stream.NextToken();
      const std::string_view digits = label.substr(0, label.empty() ? 0 : label.size() - 1);
      const size_t index = CheckListIndex(ReadInteger(digits), label);
      TASEFace face;
      TASEFace* const targets[] = {&face};
      ReadInPlaceFields<TASEFace>(stream, targets);
      // Exports follow every face with "*MESH_SMOOTHING"; it is taken here,
      // and its value then passes the loop as an ordinary token.
      stream.NextToken();
      EntryAt(stream, Faces, index, label) = face;
      currentIndex = index;
      haveFace = true;
      return;
    }
    // A keyword of the face sets the current one; its value is read first.
    const int id = faceKeywords.Find(token);
    if (id < 0) return;
    TASEFace face = haveFace ? Faces[currentIndex] : TASEFace{};
    faceKeywords.Read(id, stream, face);
    if (!haveFace) throw std::runtime_error("Misplaced " + std::string(faceKeywords.Keyword(id)) + " tag?");
    Faces[currentIndex] = face;
  });
}

void TASEMeshNormals::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMesh::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEGeomObject::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEGroup::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

}  // namespace halvane
