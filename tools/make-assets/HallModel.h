// The program's model: a colonnade hall in 3ds Max's Z-up coordinates. The
// engine turns it Y-up (x, y, z becomes x, z, -y), so the hall runs from
// y = -5 to y = 40 here and from z = 5 to z = -40 in the engine's world, in
// front of the viewer who starts at the engine's (0, 2, 0) looking down -z.
#pragma once

#include "tools/make-assets/AseWriter.h"

namespace halvane::assets {

// The texture files the hall's materials name; the engine looks each up by
// this name in its texture folder and picks the loader by the extension.
inline constexpr const char* kMarbleTexture = "marble.jpg";
inline constexpr const char* kGraniteTexture = "granite.jpg";
inline constexpr const char* kStoneWallTexture = "stonewall.bmp";
inline constexpr const char* kFloorTexture = "floortiles.tga";  // 24 bits
inline constexpr const char* kOakTexture = "oak.tga";           // 32 bits

TSceneDef MakeHall();

}  // namespace halvane::assets
