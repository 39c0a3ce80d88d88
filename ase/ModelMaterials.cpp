/*
 * Leads from a face's material id to its material, from the material to a bitmap name, and from
 * that name to the paths to try, with the transform for its texture coordinates. No function here
 * opens a file or keeps state; the caller tests the paths. The material and map pointers returned
 * point into the document, so they must not outlive it.
 */
#include "ase/ModelMaterials.h"

#include <cmath>

namespace halvane {

const char* const kTextureExtensions[5] = {".tga", ".png", ".jpg", ".jpeg", ".bmp"};

const TASEMaterial* FaceMaterial(const TASEFile& file, const TASEGeomObject& object, int32_t materialID) {
  if (!file.MaterialList) return nullptr;
  const TASEMaterial* material = file.MaterialList->Items(object.MaterialRef);
  if (material == nullptr || material->SubMaterials.empty()) return material;
  const int64_t count = static_cast<int64_t>(material->SubMaterials.size());
  // The remainder in C++ takes the sign of the id, so count is added before the second one: of 3
  // parts, id 5 gives 2 and id -1 gives 2 as well.
  const int64_t index = ((materialID % count) + count) % count;
  const TASEMaterial* sub = material->SubMaterials[static_cast<size_t>(index)].get();
  return sub != nullptr ? sub : material;
}

const TASEMap* DiffuseBitmap(const TASEMaterial& material) {
  const TASEMap* map = material.Maps[mkDiffuse].get();
  // A path ending in a separator leaves an empty name and counts as no bitmap.
  return map != nullptr && !BitmapFileName(map->Bitmap).empty() ? map : nullptr;
}

std::string BitmapFileName(const std::string& bitmap) {
  const size_t cut = bitmap.find_last_of("\\:/");
  return cut == std::string::npos ? bitmap : bitmap.substr(cut + 1);
}

std::vector<std::string> TextureCandidates(const std::string& name, const std::vector<std::string>& folders) {
  std::vector<std::string> candidates;
  // ModelTextureSlot repeats this test to word its messages, so the two must agree.
  const bool hasExtension = name.find('.') != std::string::npos;
  for (const std::string& folder : folders) {
    if (hasExtension) {
      candidates.push_back(folder + name);
      continue;
    }
    for (const char* extension : kTextureExtensions) candidates.push_back(folder + name + extension);
  }
  return candidates;
}

TUVTransform MapTransform(const TASEMap& map) {
  const double tileU = map.UTiling != 0 ? map.UTiling : 1.0;
  const double tileV = map.VTiling != 0 ? map.VTiling : 1.0;
  // A texture coordinate on the surface finds its texel by undoing the
  // placement: back by the offset, about the centre turned back by the angle,
  // then stretched by the tilings.
  const double c = std::cos(map.Angle), s = std::sin(map.Angle);
  // p = (u - 0.5 - offsetU, v - 0.5 - offsetV); r = R(-angle) p; t = tiling r + 0.5.
  const double u0 = -0.5 - map.UOffset, v0 = -0.5 - map.VOffset;
  TUVTransform t;
  t.U[0] = static_cast<float>(tileU * c);
  t.U[1] = static_cast<float>(tileU * s);
  // With tiling 2, no angle and offset 0.25, u0 is -0.75 and this term -1, so u = 0.75 lands on
  // the centre, 0.5.
  t.U[2] = static_cast<float>(tileU * (c * u0 + s * v0) + 0.5);
  t.V[0] = static_cast<float>(tileV * -s);
  t.V[1] = static_cast<float>(tileV * c);
  t.V[2] = static_cast<float>(tileV * (-s * u0 + c * v0) + 0.5);
  return t;
}

}  // namespace halvane
