// The procedural pictures of the program's data: the surface textures of the
// hall and of the example courtyard (each tiles without a seam, since the
// models repeat them), the console background and the fire's particle.
#pragma once

#include "tools/make-assets/AssetImage.h"

namespace halvane::assets {

// Cream marble with grey veins; the pillar shafts.
TImage MakeMarble(int size);
// Dark speckled granite; pillar bases and capitals, the portal.
TImage MakeGranite(int size);
// Sandstone blocks in running bond, four courses of two blocks, mortar joints.
TImage MakeStoneWall(int size);
// Two by two floor tiles in a checker of cream and green-black marble.
TImage MakeFloorTiles(int size);
// Four oak planks running along the picture's width, with end joints.
TImage MakeWood(int size);

// Rounded grey and brown cobbles set in dark earth joints; the courtyard's ground.
TImage MakeCobbles(int size);
// Red bricks in running bond, eight courses of four, light mortar; the courtyard's walls.
TImage MakeBrick(int size);
// Green-blue water with soft ripples and bright glints; the fountain's pools.
TImage MakeWater(int size);

// A dark blue, faintly clouded panel with a lit lower edge: it is added onto
// the scene, so it stays dim enough for white text over it.
TImage MakeConsoleBackground(int width, int height);
// A soft round glow, white at the centre, warm towards the rim, black outside.
TImage MakeParticle(int size);

}  // namespace halvane::assets
