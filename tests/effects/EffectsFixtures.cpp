/*
 * Writes small pictures to disk for the texture loader and places the camera, with the matching
 * scale, so that tests can predict which pixel a world position lands on. The camera and the scale
 * share the 256-pixel view, so they must change together.
 */
#include "tests/effects/EffectsFixtures.h"

#include <cmath>
#include <fstream>
#include <numbers>

#include "tests/support/GLTestContext.h"

namespace halvane::test {

std::string WriteTGA(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) {
  const std::string path = TempDir() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  // Sizes are stored low byte first: a width of 300 becomes 44, 1.
  const uint8_t header[18] = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              static_cast<uint8_t>(width),
                              static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height),
                              static_cast<uint8_t>(height >> 8),
                              32,
                              8};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  // TGA stores blue first, so red and blue change places; an incomplete last pixel is dropped.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const char bgra[4] = {static_cast<char>(rgba[i + 2]), static_cast<char>(rgba[i + 1]),
                          static_cast<char>(rgba[i]), static_cast<char>(rgba[i + 3])};
    out.write(bgra, 4);
  }
  return path;
}

void LookAtOrigin(TFirstPersonCamera& camera, float yaw, float distance) {
  const double a = yaw * std::numbers::pi / 180.0;
  camera.ViewVolume.ViewportWidth = 256;
  camera.ViewVolume.ViewportHeight = 256;
  camera.Yaw = yaw;
  // A yaw of 0 puts the camera on +z, and 90 at distance 5 puts it at (5, 0, 0).
  camera.Position =
      MakeVector(static_cast<float>(distance * std::sin(a)), 0, static_cast<float>(distance * std::cos(a)));
  camera.Apply();
}

double PixelsPerUnit(float distance) {
  // Half the view, 128 pixels, spans distance times the tangent of half the angle: at 5 units that
  // is about 1.34 units, or 95.5 pixels per unit.
  return 128.0 / (distance * std::tan(15.0 * std::numbers::pi / 180.0));
}

}  // namespace halvane::test
