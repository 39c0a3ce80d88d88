// Shared pieces of the effects tests: small image files made on the spot and
// a camera that looks at the origin from a given heading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Camera.h"

namespace halvane::test {

// Writes an uncompressed 32-bit TGA of width x height from R, G, B, A bytes,
// rows bottom first, and returns its path in a scratch folder.
std::string WriteTGA(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba);

// Points camera at the origin from distance units away, turned by yaw
// degrees, over the 256 x 256 test context, and applies it.
void LookAtOrigin(TFirstPersonCamera& camera, float yaw, float distance);

// Pixels of the view per world unit at distance units from the camera with
// the default 30-degree field of view over 256 pixels.
double PixelsPerUnit(float distance);

}  // namespace halvane::test
