// The first camera of an ASE export (*CAMERAOBJECT), for a view that starts
// where the model's author looked from (HalvaneTest --camera file). Read in a
// pass of its own, so that the document's reading stays as it is. No GL.
#pragma once

#include <optional>
#include <string>

#include "ase/ASE.h"

namespace halvane {

// In the file's coordinates: where the camera stands and the way it looks
// (its node's -Z axis, which a target camera turns towards its target).
struct TFileCamera {
  TVector3 Position;
  TVector3 Forward;
};

// The file's first camera; none when it has none or it cannot be read.
std::optional<TFileCamera> ReadFirstCamera(const std::string& fileName);

}  // namespace halvane
