#include "ase/FileCamera.h"

#include <stdexcept>

#include "math/TextCase.h"

namespace halvane {

std::optional<TFileCamera> ReadFirstCamera(const std::string& fileName) {
  try {
    TTokenStream stream(fileName);
    for (std::string_view token = stream.NextToken(); !token.empty(); token = stream.NextToken()) {
      if (!SameIgnoringCase(token, "*CAMERAOBJECT")) continue;
      // The first node transform is the camera's; a target's comes after it.
      static const TKeywordTable keywords{"*NODE_TM"};
      std::optional<TASENodeTM> node;
      ReadKeywordBlock(stream, keywords, [&](int) {
        TASENodeTM read;
        read.Parse(stream);
        if (!node) node = read;
      });
      if (!node) return std::nullopt;
      const TMatrix& m = node->Matrix;  // the file's row r is elements r, 4 + r, 8 + r
      return TFileCamera{{m[3], m[7], m[11]}, {-m[2], -m[6], -m[10]}};
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace halvane
