// A user's model's textures: the surfaces its faces are drawn with, each
// bitmap looked for in every folder a user may keep it in, loaded once and
// shared, and the reasons of those that do not load as report lines.
#include <filesystem>
#include <unordered_map>

#include "ase/ASEMesh.h"
#include "ase/ModelMaterials.h"
#include "math/PrintableText.h"
#include "math/TextCase.h"
#include "render/FilePaths.h"

namespace halvane {

namespace {

// What an object without a material is drawn in when the file gives it no
// wireframe colour either.
constexpr TColorRGBA kPlainGrey{0.7f, 0.7f, 0.7f, 1.0f};

void SetColor(TMeshSurface& surface, const TColorRGBA& color) {
  surface.Color[0] = color.r;
  surface.Color[1] = color.g;
  surface.Color[2] = color.b;
  surface.Color[3] = 1.0f;
}

// "3" for material 3, "3, sub-material 1" for a part of it, for every
// material and sub-material of the list.
std::unordered_map<const TASEMaterial*, std::string> MaterialLabels(const TASEFile& file) {
  std::unordered_map<const TASEMaterial*, std::string> labels;
  if (!file.MaterialList) return labels;
  const auto add = [&](const auto& self, const TASEMaterial& material, const std::string& label) -> void {
    labels[&material] = label;
    for (size_t s = 0; s < material.SubMaterials.size(); ++s)
      if (material.SubMaterials[s])
        self(self, *material.SubMaterials[s], label + ", sub-material " + std::to_string(s));
  };
  for (int i = 0; i < file.MaterialList->Count(); ++i)
    if (const TASEMaterial* material = file.MaterialList->Items(i)) add(add, *material, std::to_string(i));
  return labels;
}

// "1024 MiB", or the bytes of a budget that is no whole number of MiB.
std::string BudgetText(uint64_t bytes) {
  constexpr uint64_t mib = uint64_t{1} << 20;
  return bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

void TMeshASE::LoadModelTextures(TMeshSurfaces& surfaces) {
  const std::unordered_map<const TASEMaterial*, std::string> labels = MaterialLabels(*ASEFile);
  // The surfaces the faces use, by their material or, for an object without
  // one, by the object; surface 0 stands for anything not found.
  std::unordered_map<const void*, size_t> surfaceOf;
  surfaces.Surfaces.assign(1, TMeshSurface{});
  SetColor(surfaces.Surfaces[0], kPlainGrey);
  int named = 0, loaded = 0, repeated = 0;
  std::unordered_map<std::string, int32_t> slotByName;  // by the name in upper case
  const auto textureSlot = [&](const std::string& name, const std::string& label) {
    const std::string key = UpperCase(name);
    const auto known = slotByName.find(key);
    if (known != slotByName.end()) {
      if (known->second < 0) ++repeated;
      return known->second;
    }
    ++named;
    const int32_t slot = ModelTextureSlot(name, label);
    if (slot >= 0) ++loaded;
    slotByName.emplace(key, slot);
    return slot;
  };
  ForEachObject(*ASEFile, [&](const TASEGeomObject& object) {
    if (!object.Mesh || !object.Mesh->FaceList) return;
    for (const TASEFace& face : object.Mesh->FaceList->Faces) {
      const TASEMaterial* material = FaceMaterial(*ASEFile, object, face.MaterialID);
      const void* key = material != nullptr ? static_cast<const void*>(material) : &object;
      if (surfaceOf.count(key) != 0) continue;
      TMeshSurface surface;
      if (material == nullptr) {
        SetColor(surface, object.WireframeColor.value_or(kPlainGrey));
      } else if (const TASEMap* map = DiffuseBitmap(*material)) {
        surface.Texture = textureSlot(BitmapFileName(map->Bitmap), labels.at(material));
        // A bitmap that does not load leaves the material's own colour.
        SetColor(surface, surface.Texture >= 0 ? TColorRGBA{1, 1, 1, 1} : material->Diffuse);
        surface.UV = MapTransform(*map);
      } else {
        SetColor(surface, material->Diffuse);
      }
      surfaceOf.emplace(key, surfaces.Surfaces.size());
      surfaces.Surfaces.push_back(surface);
    }
  });
  const TASEFile* file = ASEFile.get();
  surfaces.SurfaceOf = [file, surfaceOf](const TASEGeomObject& object, int32_t materialID) -> size_t {
    const TASEMaterial* material = FaceMaterial(*file, object, materialID);
    const auto found = surfaceOf.find(material != nullptr ? static_cast<const void*>(material) : &object);
    return found != surfaceOf.end() ? found->second : 0;
  };
  if (loaded == named) return;
  if (repeated > 0)
    Messages.push_back(std::to_string(repeated) + " more materials name textures that could not be loaded");
  Messages.push_back("Loaded " + std::to_string(loaded) + " of " + std::to_string(named) + " textures");
}

int32_t TMeshASE::ModelTextureSlot(const std::string& name, const std::string& label) {
  std::vector<std::string> folders{TexturePath, modelFolder_};
  folders.insert(folders.end(), TextureFolders.begin(), TextureFolders.end());
  const bool hasExtension = name.find('.') != std::string::npos;
  std::string tried;
  const auto note = [&](const std::string& what) { tried += (tried.empty() ? "" : ", ") + what; };
  for (const std::string& folder : folders) {
    int missing = 0;
    const std::vector<std::string> candidates = TextureCandidates(name, {folder});
    for (const std::string& candidate : candidates) {
      const std::string path = ResolvePath(candidate);
      std::error_code error;
      if (!std::filesystem::exists(path, error)) {
        ++missing;
        if (hasExtension) note(PrintableText(path) + " (not found)");
        continue;
      }
      // Two names for one file (with and without extension) share it.
      for (size_t slot = 0; slot < texturePaths_.size(); ++slot)
        if (texturePaths_[slot] == path) return static_cast<int32_t>(slot);
      auto texture = std::make_shared<TTexture>();
      texture->Mipmaps = true;
      texture->QuietFailures = true;
      std::string reason;
      bool ok = false;
      try {
        // The texture's own choice by extension knows ".jpg" only.
        const bool jpeg =
            path.size() >= 5 && SameIgnoringCase(std::string_view(path).substr(path.size() - 5), ".jpeg");
        ok = jpeg ? texture->LoadJPG(path) : texture->LoadFromFile(path);
        reason = texture->LoadError();
      } catch (const std::exception& e) {
        reason = e.what();
      }
      if (ok && !WithinBudget(*texture)) {
        ok = false;
        reason = "the model's textures would take more than " + BudgetText(TextureBudget);
      }
      if (ok) {
        std::vector<uint8_t>().swap(texture->Image.Data);  // GL holds the pixels now
        texture->Name = std::filesystem::path(path).filename().string();
        Textures.push_back(std::move(texture));
        texturePaths_.push_back(path);
        return static_cast<int32_t>(Textures.size() - 1);
      }
      note(PrintableText(path) + " (" + PrintableText(reason.empty() ? "not loaded" : reason) + ")");
    }
    if (!hasExtension && missing == static_cast<int>(candidates.size()))
      note(PrintableText(ResolvePath(folder + name)) + ".{tga,png,jpg,jpeg,bmp} (not found)");
  }
  Messages.push_back("Could not load texture " + PrintableText(name) + " (for material " +
                     PrintableText(label) + "): tried " + tried);
  return -1;
}

}  // namespace halvane
