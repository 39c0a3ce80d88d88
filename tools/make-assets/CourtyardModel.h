// The example model: a small walled courtyard with a fountain, measured in
// centimetres as many exports are (the hall is in metres), in 3ds Max's Z-up
// coordinates. Open towards -y, so a viewer in front of it (the engine's +z)
// looks through the open side at the fountain and the arch in the back wall.
#pragma once

#include "tools/make-assets/AseWriter.h"

namespace halvane::assets {

// The texture files written beside the model. The materials name them by
// paths as exports write them (relative, absolute, Windows, another letter
// case), none of which exists here, so the engine finds each by its file name
// beside the model.
inline constexpr const char* kCobblesTexture = "cobbles.png";
inline constexpr const char* kWaterTexture = "water.png";
inline constexpr const char* kBrickTexture = "brick.tga";  // 24 bits
inline constexpr const char* kDoorTexture = "door.tga";    // 32 bits
inline constexpr const char* kFountainStoneTexture = "fountainstone.jpg";

TSceneDef MakeCourtyard();

}  // namespace halvane::assets
