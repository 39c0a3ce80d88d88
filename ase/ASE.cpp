// Readers of the non-geometry blocks (header, comment, scene, materials and
// their maps, node transform) and of the file root, each by its field table.
#include "ase/ASE.h"

#include <stdexcept>

#include "ase/ASEReading.h"

namespace halvane {

using namespace ase_reading;

void TASEHeader::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

// The first token is already taken from the stream when its quote is checked, so it is handed on
// to ReadQuotedFrom as the start of the text. The test for an empty token, which also marks the
// end of the input, must come before front().
void TASEComment::Parse(TTokenStream& stream) {
  const std::string_view first = stream.NextToken();
  if (first.empty() || first.front() != '"')
    throw std::runtime_error("Comment not in quotes? (Last token: \"" + std::string(first) + "\")");
  Content = ReadQuotedFrom(stream, first);
}

void TASEScene::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMap::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASEMaterial::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

// Callers have to test the result for null even when number is below Count(), because gaps in the
// numbering are empty entries. The list keeps ownership, and the pointer is valid only until that
// number is read again or the list is destroyed.
TASEMaterial* TASEMaterialList::Items(int number) const {
  if (number < 0 || number >= Count()) return nullptr;
  return Materials[static_cast<size_t>(number)].get();
}

void TASEMaterialList::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

void TASENodeTM::Parse(TTokenStream& stream) {
  ReadFields(stream, *this);
}

// ---------------------------------------------------------------------------
// The root

void TASEFile::LoadFromFile(const std::string& fileName) {
  // The stream lives only for this call. Nothing is cleared first, so loading a second file into
  // the same object adds its comments, objects and groups to those already there.
  TTokenStream stream(fileName);
  Parse(stream);
}

void TASEFile::Parse(TTokenStream& stream) {
  // No block of its own and no look at Depth: whatever is not a root keyword
  // (cameras, lights, shapes) passes token by token.
  const TFieldDispatch<TASEFile>& dispatch = TFieldDispatch<TASEFile>::Get();
  for (std::string_view token = stream.NextToken(); !token.empty(); token = stream.NextToken()) {
    const int id = dispatch.Find(token);
    if (id >= 0) dispatch.Read(id, stream, *this);
  }
}

}  // namespace halvane
