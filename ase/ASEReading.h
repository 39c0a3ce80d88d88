// Value readers shared by the ASE document's block readers (ASE.cpp and
// ASEGeometry.cpp): each takes the next token(s) of the stream and converts
// them. Not used outside the reader.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ase/ASE.h"

namespace halvane::ase_reading {

inline int32_t NextInteger(TTokenStream& stream) {
  return ReadInteger(stream.NextToken());
}
inline float NextReal(TTokenStream& stream) {
  return ReadReal(stream.NextToken());
}
// Braced initialisation reads x, y and z in this order.
inline TVector3 NextVector3(TTokenStream& stream) {
  return TVector3{NextReal(stream), NextReal(stream), NextReal(stream)};
}
// r, g and b; the alpha is left as it is.
inline void NextRGB(TTokenStream& stream, TColorRGBA& color) {
  color.r = NextReal(stream);
  color.g = NextReal(stream);
  color.b = NextReal(stream);
}
// A new part joins its document before it parses, so that a failure leaves
// what was read so far in place.
template <class T>
void ReadPart(std::unique_ptr<T>& slot, TTokenStream& stream) {
  slot = std::make_unique<T>();
  slot->Parse(stream);
}
template <class T>
void ReadPart(std::vector<std::unique_ptr<T>>& list, TTokenStream& stream) {
  list.push_back(std::make_unique<T>());
  list.back()->Parse(stream);
}

// The next token unchanged: no quotes removed, no joining.
inline std::string NextString(TTokenStream& stream) {
  return std::string(stream.NextToken());
}
// True unless the next token is exactly "0".
inline bool NextFlag(TTokenStream& stream) {
  return stream.NextToken() != "0";
}

}  // namespace halvane::ase_reading
